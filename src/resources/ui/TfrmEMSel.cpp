/*
 * Lets the user pick a template: choose a group in the TfrmEMTree, load that group's templates
 * into the grid, optionally filter them, then choose one row. Changing the group empties the grid,
 * so a choice always comes from the group that was loaded. updateButtons keeps Load, Choose and
 * Filter in step with the tree and the grid. The filter is the static TfrmEMFilter::stored()
 * value, which Load resets. PickTemplate runs the dialog modally and returns what ChooseClick
 * stored.
 */
#include "resources/ui/TfrmEMSel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Session.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmEMFilter.h"
#include "resources/ui/TfrmEMTree.h"
#include "widgets/Guarded.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::resources {

TfrmEMSel::TfrmEMSel(db::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), model_(new TemplateListModel(this)) {
    setWindowTitle(tr("考核表模板选择"));
    tree_ = new TfrmEMTree(db, false, this);
    grid_ = widgets::newRecordGrid(model_, this);
    grid_->horizontalHeader()->setSectionResizeMode(TemplateListModel::ColName,
                                                    QHeaderView::Stretch);
    load_ = new QPushButton(tr("载 入"), this);
    choose_ = new QPushButton(tr("选 择"), this);
    filter_ = new QPushButton(tr("过 虑"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setSizes({220, 480});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addWidget(filter_);
    buttons->addStretch();
    buttons->addWidget(choose_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addLayout(buttons);
    resize(720, 460);

    tree_->loadTree();
    // The grid is cleared when the group changes. This way Choose is never offered for templates
    // of a different group than the one selected.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        model_->clear();
        updateButtons();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click loads only when Load is enabled, that is, when the current tree item is a
        // class.
        if (load_->isEnabled()) LoadClick();
    });
    connect(grid_, &QTableView::doubleClicked, this, &TfrmEMSel::ChooseClick);
    connect(load_, &QPushButton::clicked, this, &TfrmEMSel::LoadClick);
    connect(choose_, &QPushButton::clicked, this, &TfrmEMSel::ChooseClick);
    connect(filter_, &QPushButton::clicked, this, &TfrmEMSel::FilterClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void TfrmEMSel::updateButtons() {
    load_->setEnabled(tree_->currentClass().has_value());
    choose_->setEnabled(model_->rowCount() > 0);
    // Filter also stays enabled when a filter is on but left no rows, so that filter can still be
    // replaced.
    filter_->setEnabled(model_->rowCount() > 0 || TfrmEMFilter::stored().on);
}

void TfrmEMSel::LoadClick() {
    const auto group = tree_->currentClass();
    if (!group) return;
    widgets::WaitCursor wait;
    widgets::guarded([&] {
        model_->clear();
        // Loading resets the shared filter, which the template window also reads.
        TfrmEMFilter::stored() = {};
        model_->setRows(LoadTemplateList(db_, group->id, app::Session::currentUserId(),
                                         app::Session::currentDataScope()));
    });
    if (model_->rowCount() > 0) grid_->selectRow(0);
    updateButtons();
}

void TfrmEMSel::ChooseClick() {
    const ExamTemplate* t = model_->rowAt(grid_->currentIndex().row());
    if (!t) return;
    // Only the id, name and total are kept, and then the dialog closes as accepted.
    picked_ = PickedTemplate{t->id, t->name, t->total};
    accept();
}

void TfrmEMSel::FilterClick() {
    TfrmEMFilter::filterList(model_, this);
    if (model_->rowCount() > 0) grid_->selectRow(0);
    updateButtons();
}

// Returns nothing when the dialog is closed without 选 择.
std::optional<PickedTemplate> PickTemplate(db::Database& db, QWidget* parent) {
    TfrmEMSel picker(db, parent);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    return picker.picked();
}

}  // namespace zelta::resources
