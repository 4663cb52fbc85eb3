#include "resources/ui/TfrmExamModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "app/Session.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/Guarded.h"
#include "widgets/WaitCursor.h"
#include "resources/AppraisalTemplates.h"
#include "widgets/ListWindowParts.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmED.h"
#include "resources/ui/TfrmEMDetail.h"
#include "resources/ui/TfrmEMFilter.h"
#include "resources/ui/TfrmEMTree.h"
#include "resources/ui/TfrmOtherSave.h"

namespace zelta::resources {

TfrmExamModel::TfrmExamModel(db::Database& db, QWidget* parent)
    : QWidget(parent), db_(db), model_(new TemplateListModel(this)) {
    setWindowTitle(tr("考核表模板"));
    setAttribute(Qt::WA_DeleteOnClose);
    tree_ = new TfrmEMTree(db, true, this);
    grid_ = widgets::newRecordGrid(model_, this);
    grid_->horizontalHeader()->setSectionResizeMode(TemplateListModel::ColName,
                                                    QHeaderView::Stretch);
    for (int c : {TemplateListModel::ColTotal, TemplateListModel::ColNowTotal,
                  TemplateListModel::ColUsable})
        grid_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    footer_ = new QLabel(this);
    load_ = new QPushButton(tr("载 入"), this);
    add_ = new QPushButton(tr("新 增"), this);
    edit_ = new QPushButton(tr("编 辑"), this);
    delete_ = new QPushButton(tr("删 除"), this);
    filter_ = new QPushButton(tr("过 虑"), this);
    design_ = new QPushButton(tr("设 计"), this);
    exit_ = new QPushButton(tr("退 出"), this);

    menu_ = new QMenu(this);
    const char* texts[] = {"新增模板", "编辑模板", "删除模板",
                           "过滤模板", "设计模板", "模板另存为"};
    for (int e = 0; e < EntryCount; ++e) {
        if (e == SaveAs) menu_->addSeparator();
        entries_[e] = menu_->addAction(tr(texts[e]));
    }

    widgets::layOutListWindow(this, tree_, grid_, footer_, {load_, add_, edit_, delete_, filter_, design_},
                     exit_);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        closeList();
        updateButtons();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (load_->isEnabled()) LoadClick();
    });
    widgets::wireGridMenu(
        this, grid_, menu_, [this] { return isListOpen(); }, [this] { DesignClick(); });
    connect(load_, &QPushButton::clicked, this, &TfrmExamModel::LoadClick);
    connect(add_, &QPushButton::clicked, this, &TfrmExamModel::AddClick);
    connect(edit_, &QPushButton::clicked, this, &TfrmExamModel::EditClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmExamModel::DeleteClick);
    connect(filter_, &QPushButton::clicked, this, &TfrmExamModel::FilterClick);
    connect(design_, &QPushButton::clicked, this, &TfrmExamModel::DesignClick);
    connect(exit_, &QPushButton::clicked, this, [this] { widgets::closeListWindow(this); });
    connect(entries_[AddTemplate], &QAction::triggered, this, &TfrmExamModel::AddClick);
    connect(entries_[EditTemplate], &QAction::triggered, this, &TfrmExamModel::EditClick);
    connect(entries_[DeleteTemplate], &QAction::triggered, this, &TfrmExamModel::DeleteClick);
    connect(entries_[FilterTemplate], &QAction::triggered, this, &TfrmExamModel::FilterClick);
    connect(entries_[DesignTemplate], &QAction::triggered, this, &TfrmExamModel::DesignClick);
    connect(entries_[SaveAs], &QAction::triggered, this, &TfrmExamModel::SaveAsClick);

    widgets::ImeSwitcher::stamp(this);
    tree_->loadTree();
    closeList();
    updateButtons();
}

int TfrmExamModel::currentRow() const {
    return widgets::currentGridRow(grid_);
}

void TfrmExamModel::closeList() {
    listGroup_.reset();
    model_->clear();
    showCount();
}

void TfrmExamModel::updateButtons() {
    load_->setEnabled(tree_->currentClass().has_value());
    for (QPushButton* b : {add_, edit_, delete_, filter_, design_}) b->setEnabled(isListOpen());
}

void TfrmExamModel::showCount() {
    if (!isListOpen()) {
        footer_->setText(tr("请选择模板分组后按“载 入”"));
        return;
    }
    const TemplateFilter& f = model_->filter();
    footer_->setText(
        widgets::countWithFilter(tr("“%1”下共 %2 个模板").arg(listGroup_->text).arg(model_->rowCount()),
                        f.on, f.byName, f.name, f.usableOnly ? tr("可用模板") : tr("不可用模板")));
}

void TfrmExamModel::selectRow(int row) {
    widgets::selectGridRow(grid_, row);
}

void TfrmExamModel::LoadClick() {
    const auto group = tree_->currentClass();
    if (!group) return;
    std::vector<ExamTemplate> rows;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded([&] {
                rows = LoadTemplateList(db_, group->id, app::Session::currentUserId(),
                                        app::Session::currentDataScope());
            }))
            return;
    }
    listGroup_ = group;
    model_->clear();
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
    const int row = model_->rowOf(keepId);
    selectRow(row >= 0 ? row : 0);
    showCount();
}

void TfrmExamModel::AddClick() {
    if (!isListOpen()) return;
    const auto node = tree_->currentNode();
    if (!node) return;
    if (node->isRoot()) {
        widgets::ShowWarning(tr("新增失败,无法确定模板分组!"));
        return;
    }
    TfrmEMDetail dialog(
        db_, model_, currentRow(), true, *listGroup_, [this] { requery(0); }, this);
    if (!dialog.isReady()) return;
    dialog.exec();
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
    const qint64 id = t->id;
    if (!widgets::AskConfirm(tr("确实要删除当前模板吗？"))) return;
    const int row = currentRow();
    db::Outcome out;
    if (!widgets::guarded([&] { out = resources::DeleteTemplate(db_, id); })) return;
    if (!out) widgets::ShowError(out.message);
    widgets::guarded([&] { requery(0); });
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
