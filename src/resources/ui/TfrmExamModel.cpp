/*
 * Shows the appraisal template groups in a tree beside a table of the templates in the loaded
 * group, and routes the window's buttons and menu entries to the add, edit, delete, filter, design
 * and save-as actions. A list is open only while listGroup_ holds the group it was loaded from.
 * LoadClick sets listGroup_, and closeList clears it. Every action except loading returns early
 * when no list is open. After a dialog that can change templates, requery reloads the same group
 * and tries to reselect a given template id.
 */
#include "resources/ui/TfrmExamModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/Session.h"
#include "resources/AppraisalTemplates.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmED.h"
#include "resources/ui/TfrmEMDetail.h"
#include "resources/ui/TfrmEMFilter.h"
#include "resources/ui/TfrmEMTree.h"
#include "resources/ui/TfrmOtherSave.h"
#include "widgets/Guarded.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::resources {

TfrmExamModel::TfrmExamModel(db::Database& db, QWidget* parent)
    : RecordListWindow(parent), db_(db), model_(new TemplateListModel(this)) {
    // The grid shows the shared model, so the dialogs that receive model_ and the table read the
    // same rows.
    grid()->setModel(model_);
    setWindowTitle(tr("考核表模板"));
    tree_ = new TfrmEMTree(db, true, this);
    grid()->horizontalHeader()->setSectionResizeMode(TemplateListModel::ColName,
                                                     QHeaderView::Stretch);
    for (int c : {TemplateListModel::ColTotal, TemplateListModel::ColNowTotal,
                  TemplateListModel::ColUsable})
        grid()->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    design_ = new QPushButton(tr("设 计"), this);
    // The menu labels are listed in the same order as the MenuEntry values that entry() is called
    // with below.
    layOut(tree_, {design_},
           {tr("新增模板"), tr("编辑模板"), tr("删除模板"), tr("过滤模板"), tr("设计模板"),
            tr("模板另存为")},
           SaveAs, [this] { DesignClick(); });
    watchTree(tree_);
    connect(design_, &QPushButton::clicked, this, &TfrmExamModel::DesignClick);
    connect(entry(AddTemplate), &QAction::triggered, this, &TfrmExamModel::AddClick);
    connect(entry(EditTemplate), &QAction::triggered, this, &TfrmExamModel::EditClick);
    connect(entry(DeleteTemplate), &QAction::triggered, this, &TfrmExamModel::DeleteClick);
    connect(entry(FilterTemplate), &QAction::triggered, this, &TfrmExamModel::FilterClick);
    connect(entry(DesignTemplate), &QAction::triggered, this, &TfrmExamModel::DesignClick);
    connect(entry(SaveAs), &QAction::triggered, this, &TfrmExamModel::SaveAsClick);

    tree_->loadTree();
    // Starts with no list open, so the footer prompts the user to pick a group and press load.
    closeList();
    updateButtons();
}

void TfrmExamModel::closeList() {
    // Clearing listGroup_ is what makes isListOpen() false for every action.
    listGroup_.reset();
    model_->clear();
    showCount();
}

void TfrmExamModel::updateButtons() {
    updateListButtons(tree_->currentClass().has_value());
}

void TfrmExamModel::showCount() {
    // Without a loaded group there is no name or count to show, so the footer gives the load hint
    // instead.
    if (!isListOpen()) {
        footer()->setText(tr("请选择模板分组后按“载 入”"));
        return;
    }
    const TemplateFilter& f = model_->filter();
    footer()->setText(widgets::countWithFilter(
        tr("“%1”下共 %2 个模板").arg(listGroup_->text).arg(model_->rowCount()), f.on, f.byName,
        f.name, f.usableOnly ? tr("可用模板") : tr("不可用模板")));
}

void TfrmExamModel::LoadClick() {
    const auto group = tree_->currentClass();
    if (!group) return;
    std::vector<ExamTemplate> rows;
    {
        widgets::WaitCursor wait;
        // If loading throws, guarded returns false and the method returns before listGroup_ or the
        // rows change, so the previous list stays as it was.
        if (!widgets::guarded([&] {
                rows = LoadTemplateList(db_, group->id, app::Session::currentUserId(),
                                        app::Session::currentDataScope());
            }))
            return;
    }
    listGroup_ = group;
    model_->clear();
    // The filter dialog's stored state is reset to its defaults, so a new group starts unfiltered.
    TfrmEMFilter::stored() = {};
    model_->setRows(std::move(rows));
    selectRow(0);
    showCount();
    updateButtons();
}

void TfrmExamModel::requery(qint64 keepId) {
    if (!listGroup_) return;
    model_->setRows(LoadTemplateList(db_, listGroup_->id, app::Session::currentUserId(),
                                     app::Session::currentDataScope()));
    // When keepId is not among the reloaded rows (rowOf < 0, as with 0), the first row is
    // selected.
    const int row = model_->rowOf(keepId);
    selectRow(row >= 0 ? row : 0);
    showCount();
}

void TfrmExamModel::AddClick() {
    if (!isListOpen()) return;
    const auto node = tree_->currentNode();
    if (!node) return;
    // The root of the tree is not a group that a new template can be filed under.
    if (node->isRoot()) {
        widgets::ShowWarning(tr("新增失败,无法确定模板分组!"));
        return;
    }
    TfrmEMDetail dialog(
        db_, model_, currentRow(), true, *listGroup_, [this] { requery(0); }, this);
    // If the dialog reports that it is not ready, nothing is shown and the list is not reloaded.
    if (!dialog.isReady()) return;
    dialog.exec();
    // The reload reselects the template the dialog last showed and is wrapped in guarded because
    // requery does not catch database errors itself.
    widgets::guarded([&] { requery(dialog.currentTemplateId()); });
}

void TfrmExamModel::EditClick() {
    if (!isListOpen()) return;
    if (model_->rowCount() == 0) {
        widgets::ShowWarning(tr("无可编辑信息!"));
        return;
    }
    TfrmEMDetail dialog(
        db_, model_, std::max(0, currentRow()), false, *listGroup_, [this] { requery(0); }, this);
    dialog.exec();
    widgets::guarded([&] { requery(dialog.currentTemplateId()); });
}

void TfrmExamModel::DeleteClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    const ExamTemplate* t = model_->rowAt(currentRow());
    if (!t) return;
    // The id is taken before the confirmation prompt and the row index is taken after it.
    const qint64 id = t->id;
    if (!widgets::AskConfirm(tr("确实要删除当前模板吗？"))) return;
    const int row = currentRow();
    db::Outcome out;
    if (!widgets::guarded([&] { out = resources::DeleteTemplate(db_, id); })) return;
    // A refused delete shows its message, but the list is still reloaded.
    if (!out) widgets::ShowError(out.message);
    widgets::guarded([&] { requery(0); });
    // The selection stays at the same position, or moves to the new last row. For example,
    // deleting row 4 of 5 leaves 4 rows and selects min(4, 3) = 3.
    selectRow(std::min(row, model_->rowCount() - 1));
}

void TfrmExamModel::FilterClick() {
    if (!isListOpen()) return;
    TfrmEMFilter::filterList(model_, this);
    selectRow(0);
    showCount();
}

void TfrmExamModel::DesignClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    TfrmED designer(
        db_, model_, std::max(0, currentRow()), [this] { requery(0); }, this);
    designer.exec();
    // After the designer closes, the selection follows the row the designer was on.
    selectRow(designer.currentRow());
}

void TfrmExamModel::SaveAsClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    const ExamTemplate* t = model_->rowAt(currentRow());
    if (!t) return;
    TfrmOtherSave dialog(db_, t->id, t->name, this);
    dialog.exec();
}

}  // namespace zelta::resources
