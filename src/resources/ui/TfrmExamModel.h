#pragma once

#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "widgets/RecordListWindow.h"

namespace zelta::resources {

class TemplateListModel;
class TfrmEMTree;

// "考核表模板": the template groups on the left, the templates of the loaded group on the
// right, with the template dialog, the designer, the filter and save-as.
class TfrmExamModel : public widgets::RecordListWindow {
    Q_OBJECT

  public:
    enum MenuEntry {
        AddTemplate,
        EditTemplate,
        DeleteTemplate,
        FilterTemplate,
        DesignTemplate,
        SaveAs,
        EntryCount
    };

    explicit TfrmExamModel(db::Database& db, QWidget* parent = nullptr);

    TfrmEMTree* tree() const { return tree_; }
    TemplateListModel* model() const { return model_; }
    QPushButton* designButton() const { return design_; }
    QAction* entry(MenuEntry e) const { return menuEntry(e); }
    bool isListOpen() const override { return listGroup_.has_value(); }

    void LoadClick() override;
    void AddClick() override;
    void EditClick() override;
    void DeleteClick() override;
    void FilterClick() override;
    void DesignClick();
    void SaveAsClick();

  protected:
    void closeList() override;
    void updateButtons() override;

  private:
    void requery(qint64 keepId);
    void showCount();

    db::Database& db_;
    TemplateListModel* model_;
    TfrmEMTree* tree_;
    QPushButton* design_;
    std::optional<org::TreeNode> listGroup_;
};

}  // namespace zelta::resources
