/*
 * Files one KPI, given by its id, under a class picked from either of two read-only class trees
 * shown on tabs. The Choose button is enabled only while the visible tree's current item is a
 * class. Choosing, by button or by double-click, writes the assignment and closes the dialog only
 * if it succeeds.
 */
#include "resources/ui/TfrmKPIClassSel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "resources/KpiLibrary.h"
#include "resources/ui/TfrmCCTree.h"
#include "resources/ui/TfrmCCTree2.h"
#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmKPIClassSel::TfrmKPIClassSel(db::Database& db, qint64 ecId, QWidget* parent)
    : QDialog(parent), db_(db), ecId_(ecId) {
    setWindowTitle(tr("指标分类选择"));
    tabs_ = new QTabWidget(this);
    // The trees are built with false, unlike the editable trees of the KPI window.
    treeA_ = new TfrmCCTree(db, false, this);
    treeB_ = new TfrmCCTree2(db, false, this);
    tabs_->addTab(treeA_, tr("指标分类A"));
    tabs_->addTab(treeB_, tr("指标分类B"));
    choose_ = new QPushButton(tr("选 择"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    choose_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(choose_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    resize(360, 440);

    treeA_->loadTree();
    treeB_->loadTree();
    connect(treeA_, &QTreeWidget::currentItemChanged, this, &TfrmKPIClassSel::updateChoose);
    connect(treeB_, &QTreeWidget::currentItemChanged, this, &TfrmKPIClassSel::updateChoose);
    // Switching tabs changes which tree counts, so the button state is re-evaluated.
    connect(tabs_, &QTabWidget::currentChanged, this, &TfrmKPIClassSel::updateChoose);
    // A double-click follows the same path as the Choose button, including the check that a class
    // is current.
    connect(treeA_, &QTreeWidget::itemDoubleClicked, this, &TfrmKPIClassSel::ChooseClick);
    connect(treeB_, &QTreeWidget::itemDoubleClicked, this, &TfrmKPIClassSel::ChooseClick);
    connect(choose_, &QPushButton::clicked, this, &TfrmKPIClassSel::ChooseClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the button state once before any signal has fired.
    updateChoose();
}

void TfrmKPIClassSel::updateChoose() {
    const ClassTreeView* tree =
        tabs_->currentIndex() == 0 ? static_cast<ClassTreeView*>(treeA_) : treeB_;
    choose_->setEnabled(tree->currentClass().has_value());
}

void TfrmKPIClassSel::ChooseClick() {
    ClassTreeView* tree = tabs_->currentIndex() == 0 ? static_cast<ClassTreeView*>(treeA_) : treeB_;
    const auto node = tree->currentClass();
    if (!node) return;
    db::Outcome out;
    // When the assignment throws, guarded returns false and the dialog stays open without a
    // further message here.
    if (!widgets::guarded([&] { out = AssignKPIClass(db_, ecId_, tree->kind(), *node); })) return;
    if (!out) {
        // A refused assignment leaves the dialog open so another class can be picked.
        widgets::ShowWarning(out.message);
        return;
    }
    accept();
}

}  // namespace zelta::resources
