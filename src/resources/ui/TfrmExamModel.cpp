#include "resources/ui/TfrmExamModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Session.h"
#include "app/ui/ImeSwitcher.h"
#include "app/ui/Prompter.h"
#include "org/ui/OrgUi.h"
#include "org/ui/WaitCursor.h"
#include "resources/AppraisalTemplates.h"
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
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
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

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid_);
    rightLayout->addWidget(footer_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {load_, add_, edit_, delete_, filter_, design_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exit_);
    rightLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        closeList();
        updateButtons();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (load_->isEnabled()) LoadClick();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (isListOpen()) menu_->popup(grid_->viewport()->mapToGlobal(pos));
    });
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (isListOpen()) DesignClick();
    });
    connect(load_, &QPushButton::clicked, this, &TfrmExamModel::LoadClick);
    connect(add_, &QPushButton::clicked, this, &TfrmExamModel::AddClick);
    connect(edit_, &QPushButton::clicked, this, &TfrmExamModel::EditClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmExamModel::DeleteClick);
    connect(filter_, &QPushButton::clicked, this, &TfrmExamModel::FilterClick);
    connect(design_, &QPushButton::clicked, this, &TfrmExamModel::DesignClick);
    connect(exit_, &QPushButton::clicked, this, [this] {
        if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->close();
        else
            close();
    });
    connect(entries_[AddTemplate], &QAction::triggered, this, &TfrmExamModel::AddClick);
    connect(entries_[EditTemplate], &QAction::triggered, this, &TfrmExamModel::EditClick);
    connect(entries_[DeleteTemplate], &QAction::triggered, this, &TfrmExamModel::DeleteClick);
    connect(entries_[FilterTemplate], &QAction::triggered, this, &TfrmExamModel::FilterClick);
    connect(entries_[DesignTemplate], &QAction::triggered, this, &TfrmExamModel::DesignClick);
    connect(entries_[SaveAs], &QAction::triggered, this, &TfrmExamModel::SaveAsClick);

    app::ImeSwitcher::stamp(this);
    tree_->loadTree();
    closeList();
    updateButtons();
}

int TfrmExamModel::currentRow() const {
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : -1;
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
    footer_->setText(isListOpen()
                         ? tr("“%1”下共 %2 个模板").arg(listGroup_->text).arg(model_->rowCount())
                         : tr("请选择模板分组后按“载 入”"));
}

void TfrmExamModel::selectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
    grid_->selectRow(row);
}

void TfrmExamModel::LoadClick() {
    const auto group = tree_->currentClass();
    if (!group) return;
    std::vector<ExamTemplate> rows;
    {
        org::WaitCursor wait;
        if (!org::guarded([&] {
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
        app::ShowWarning(tr("新增失败,无法确定模板分组!"));
        return;
    }
    TfrmEMDetail dialog(
        db_, model_, currentRow(), true, *listGroup_, [this] { requery(0); }, this);
    if (!dialog.isReady()) return;
    dialog.exec();
    org::guarded([&] { requery(dialog.currentTemplateId()); });
}

void TfrmExamModel::EditClick() {
    if (!isListOpen()) return;
    if (model_->rowCount() == 0) {
        app::ShowWarning(tr("无可编辑信息!"));
        return;
    }
    TfrmEMDetail dialog(
        db_, model_, std::max(0, currentRow()), false, *listGroup_, [this] { requery(0); }, this);
    dialog.exec();
    org::guarded([&] { requery(dialog.currentTemplateId()); });
}

void TfrmExamModel::DeleteClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    const ExamTemplate* t = model_->rowAt(currentRow());
    if (!t) return;
    const qint64 id = t->id;
    if (!app::AskConfirm(tr("确实要删除当前模板吗？"))) return;
    const int row = currentRow();
    db::Outcome out;
    if (!org::guarded([&] { out = resources::DeleteTemplate(db_, id); })) return;
    if (!out) app::ShowError(out.message);
    org::guarded([&] { requery(0); });
    selectRow(std::min(row, model_->rowCount() - 1));
}

void TfrmExamModel::FilterClick() {
    if (!isListOpen()) return;
    TfrmEMFilter::stored() = {};
    model_->setFilter({});
    TfrmEMFilter dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        const auto r =
            BuildTemplateFilter(dialog.isOn(), dialog.isByName(), dialog.name(), dialog.flagOnly());
        if (r.filter) {
            TfrmEMFilter::stored() = *r.filter;
            model_->setFilter(*r.filter);
        }
    }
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
