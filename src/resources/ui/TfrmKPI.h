#pragma once

#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "widgets/RecordListWindow.h"

class QTabWidget;

namespace zelta::resources {

class ClassTreeView;
class KpiListModel;
class TfrmCCTree;
class TfrmCCTree2;

// "考核指标库管理": the two KPI class trees on the left, the KPIs of the loaded class on the
// right, with the dialogs to add, edit, filter, describe, reclassify, import and export them.
class TfrmKPI : public widgets::RecordListWindow {
    Q_OBJECT

  public:
    enum MenuEntry {
        AddKpi,
        EditKpi,
        DeleteKpi,
        FilterKpi,
        ScalesKpi,
        ChooseClass,
        ImportKpi,
        ExportKpi,
        EntryCount
    };

    explicit TfrmKPI(db::Database& db, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    TfrmCCTree* treeA() const { return treeA_; }
    TfrmCCTree2* treeB() const { return treeB_; }
    ClassTreeView* activeTree() const;
    KpiListModel* model() const { return model_; }
    QPushButton* scalesButton() const { return scales_; }
    QAction* entry(MenuEntry e) const { return menuEntry(e); }
    bool isListOpen() const override { return listNode_.has_value(); }

    void LoadClick() override;
    void AddClick() override;
    void EditClick() override;
    void DeleteClick() override;
    void FilterClick() override;
    void ScalesClick();
    void ClassSelClick();
    void ImportClick();  // N22Click
    void ExportClick();  // N24Click

  protected:
    void closeList() override;
    void updateButtons() override;

  private:
    void requery(qint64 keepId);
    void showCount();

    db::Database& db_;
    QTabWidget* tabs_;
    TfrmCCTree* treeA_;
    TfrmCCTree2* treeB_;
    KpiListModel* model_;
    QPushButton* scales_;
    org::TreeKind listTree_ = org::TreeKind::KpiClassA;
    std::optional<org::TreeNode> listNode_;
};

}  // namespace zelta::resources
