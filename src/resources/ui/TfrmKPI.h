#pragma once

#include <QWidget>
#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zelta::resources {

class ClassTreeView;
class KpiListModel;
class TfrmCCTree;
class TfrmCCTree2;

// "考核指标库管理": the two KPI class trees on the left, the KPIs of the loaded class on the
// right, with the dialogs to add, edit, filter, describe, reclassify, import and export them.
class TfrmKPI : public QWidget {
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
    QTableView* grid() const { return grid_; }
    KpiListModel* model() const { return model_; }
    QLabel* footer() const { return footer_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* scalesButton() const { return scales_; }
    QPushButton* exitButton() const { return exit_; }
    QMenu* gridMenu() const { return menu_; }
    QAction* entry(MenuEntry e) const { return entries_[e]; }
    bool isListOpen() const { return listNode_.has_value(); }
    int currentRow() const;

    void LoadClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void FilterClick();
    void ScalesClick();
    void ClassSelClick();
    void ImportClick();  // N22Click
    void ExportClick();  // N24Click

  private:
    void closeList();
    void requery(qint64 keepId);
    void updateButtons();
    void showCount();
    void selectRow(int row);

    db::Database& db_;
    QTabWidget* tabs_;
    TfrmCCTree* treeA_;
    TfrmCCTree2* treeB_;
    KpiListModel* model_;
    QTableView* grid_;
    QLabel* footer_;
    QPushButton* load_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* filter_;
    QPushButton* scales_;
    QPushButton* exit_;
    QMenu* menu_;
    std::array<QAction*, EntryCount> entries_{};
    org::TreeKind listTree_ = org::TreeKind::KpiClassA;
    std::optional<org::TreeNode> listNode_;
};

}  // namespace zelta::resources
