#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace zelta::resources {

class TemplateListModel;
class TfrmEMTree;

// "考核表模板": the template groups on the left, the templates of the loaded group on the
// right, with the template dialog, the designer, the filter and save-as.
class TfrmExamModel : public QWidget {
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
    QTableView* grid() const { return grid_; }
    TemplateListModel* model() const { return model_; }
    QLabel* footer() const { return footer_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* designButton() const { return design_; }
    QPushButton* exitButton() const { return exit_; }
    QMenu* gridMenu() const { return menu_; }
    QAction* entry(MenuEntry e) const { return entries_[e]; }
    bool isListOpen() const { return listGroup_.has_value(); }
    int currentRow() const;

    void LoadClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void FilterClick();
    void DesignClick();
    void SaveAsClick();

  private:
    void closeList();
    void requery(qint64 keepId);
    void updateButtons();
    void showCount();
    void selectRow(int row);

    db::Database& db_;
    TfrmEMTree* tree_;
    TemplateListModel* model_;
    QTableView* grid_;
    QLabel* footer_;
    QPushButton* load_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* filter_;
    QPushButton* design_;
    QPushButton* exit_;
    QMenu* menu_;
    std::array<QAction*, EntryCount> entries_{};
    std::optional<org::TreeNode> listGroup_;
};

}  // namespace zelta::resources
