#pragma once

#include <QDialog>
#include <optional>

#include "db/Database.h"
#include "resources/AppraisalTemplates.h"

class QPushButton;
class QTableView;

namespace zelta::resources {

class TemplateListModel;
class TfrmEMTree;

// "考核表模板选择": picks an appraisal template for table design. Every listed template is
// offered, usable or not; the grid says which.
class TfrmEMSel : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmEMSel(db::Database& db, QWidget* parent = nullptr);

    TfrmEMTree* tree() const { return tree_; }
    QTableView* grid() const { return grid_; }
    TemplateListModel* model() const { return model_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Valid after "选 择".
    const std::optional<PickedTemplate>& picked() const { return picked_; }

    void LoadClick();
    void ChooseClick();
    void FilterClick();

  private:
    void updateButtons();

    db::Database& db_;
    TfrmEMTree* tree_;
    TemplateListModel* model_;
    QTableView* grid_;
    QPushButton* load_;
    QPushButton* choose_;
    QPushButton* filter_;
    QPushButton* cancel_;
    std::optional<PickedTemplate> picked_;
};

// Runs the picker; the chosen template, or nothing when it was left without a choice.
std::optional<PickedTemplate> PickTemplate(db::Database& db, QWidget* parent = nullptr);

}  // namespace zelta::resources
