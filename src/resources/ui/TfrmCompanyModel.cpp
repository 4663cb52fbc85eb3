/*
 * Shows the grade templates in an upper grid and the grades of the current template in a lower
 * grid. Whenever the current template row changes, ModelListChange reloads the grades. Template
 * commands re-read the list through FormCreate, and grade commands reload only the lower grid. Add
 * and edit open modal child dialogs (TfrmCMMag, TfrmsLevel) and refresh when they return, whatever
 * their result. Every database call runs inside widgets::guarded or a try block, so a failure
 * leaves the grids as they were or empty.
 */
#include "resources/ui/TfrmCompanyModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "resources/GradeTemplates.h"
#include "resources/ui/GradeModel.h"
#include "resources/ui/GradeTemplateModel.h"
#include "resources/ui/TfrmCMMag.h"
#include "resources/ui/TfrmsLevel.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

namespace {

// Both grids share this setup. CustomContextMenu makes the right click emit
// customContextMenuRequested, and the constructor pops the matching menu from that signal.
QTableView* makeGrid(QAbstractItemModel* model, QWidget* parent) {
    QTableView* grid = widgets::newRecordGrid(model, parent);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->setAlternatingRowColors(false);
    return grid;
}

}  // namespace

TfrmCompanyModel::TfrmCompanyModel(db::Database& db, QWidget* parent)
    : QDialog(parent),
      db_(db),
      templateModel_(new GradeTemplateModel(this)),
      gradeModel_(new GradeModel(this)) {
    setWindowTitle(tr("考核分档模板设置"));
    resize(760, 560);
    templates_ = makeGrid(templateModel_, this);
    grades_ = makeGrid(gradeModel_, this);
    templates_->setColumnWidth(GradeTemplateModel::ColName, 180);
    templates_->setColumnWidth(GradeTemplateModel::ColCreateTime, 100);
    grades_->setColumnWidth(GradeModel::ColName, 140);
    grades_->setColumnWidth(GradeModel::ColMin, 110);
    grades_->setColumnWidth(GradeModel::ColMax, 110);

    templateMenu_ = new QMenu(this);
    addTemplate_ = templateMenu_->addAction(tr("添加模板"));
    editTemplate_ = templateMenu_->addAction(tr("编辑模板"));
    deleteTemplate_ = templateMenu_->addAction(tr("删除模板"));
    templateMenu_->addSeparator();
    setCurrent_ = templateMenu_->addAction(tr("设为当前模板"));
    gradeMenu_ = new QMenu(this);
    addGrade_ = gradeMenu_->addAction(tr("添加分档"));
    deleteGrade_ = gradeMenu_->addAction(tr("删除分档"));
    // Each grid owns its own actions with WidgetShortcut context. New and Delete therefore act on
    // the template list only while that grid has focus, and the grade actions react only inside
    // the grade grid.
    addTemplate_->setShortcut(QKeySequence::New);
    deleteTemplate_->setShortcut(QKeySequence::Delete);
    for (QAction* a : {addTemplate_, editTemplate_, deleteTemplate_, setCurrent_}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        templates_->addAction(a);
    }
    for (QAction* a : {addGrade_, deleteGrade_}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        grades_->addAction(a);
    }

    exit_ = new QPushButton(tr("退 出"), this);
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(new QLabel(tr("分档模板（右键添加、编辑、删除或设为当前模板）"), top));
    topLayout->addWidget(templates_);
    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(tr("模板分档（右键添加或删除分档）"), bottom));
    bottomLayout->addWidget(grades_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(bottom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addLayout(buttons);

    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(templates_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        templateMenu_->popup(templates_->viewport()->mapToGlobal(pos));
    });
    connect(grades_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        gradeMenu_->popup(grades_->viewport()->mapToGlobal(pos));
    });
    // A double click is the same as choosing 编辑模板 on the current row.
    connect(templates_, &QTableView::doubleClicked, this, &TfrmCompanyModel::EditTemplateClick);
    // Any change of current row, whether from the mouse, the keyboard or selectTemplate, reloads
    // the lower grid.
    connect(templates_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmCompanyModel::ModelListChange);
    connect(addTemplate_, &QAction::triggered, this, &TfrmCompanyModel::AddTemplateClick);
    connect(editTemplate_, &QAction::triggered, this, &TfrmCompanyModel::EditTemplateClick);
    connect(deleteTemplate_, &QAction::triggered, this, &TfrmCompanyModel::DeleteTemplateClick);
    connect(setCurrent_, &QAction::triggered, this, &TfrmCompanyModel::SetCurrentClick);
    connect(addGrade_, &QAction::triggered, this, &TfrmCompanyModel::AddGradeClick);
    connect(deleteGrade_, &QAction::triggered, this, &TfrmCompanyModel::DeleteGradeClick);

    widgets::ImeSwitcher::stamp(this);
    FormCreate();
}

// Reloads the templates and keeps the same template current by id, not by row. Example: id 7 sits
// at row 2 and another template is added above it, so rowOf(7) gives 3 and row 3 becomes current.
// If id 7 has gone, row 0 is used. If the list is empty, -1 clears the selection.
void TfrmCompanyModel::FormCreate() {
    // The id is read before setRows, because resetting the model drops the grid's current index.
    const qint64 keep = selectedTemplateId();
    // A failed query leaves the old rows in place. The selection is still re-applied below.
    widgets::guarded([&] { templateModel_->setRows(ListGradeTemplates(db_)); });
    const int row = keep ? templateModel_->rowOf(keep) : -1;
    selectTemplate(row >= 0 ? row : (templateModel_->rowCount() > 0 ? 0 : -1));
}

void TfrmCompanyModel::selectTemplate(int row) {
    // An out-of-range row still calls ModelListChange. With no current template the grade grid is
    // emptied, so it never shows the grades of a template that is no longer current.
    if (row < 0 || row >= templateModel_->rowCount()) {
        templates_->selectionModel()->clearCurrentIndex();
        ModelListChange();
        return;
    }
    templates_->selectRow(row);
    templates_->setCurrentIndex(templateModel_->index(row, 0));
    ModelListChange();
}

// Id 0 means "no template". Every handler below treats 0 as nothing to act on.
qint64 TfrmCompanyModel::selectedTemplateId() const {
    const QModelIndex i = templates_->currentIndex();
    const GradeTemplate* t = i.isValid() ? templateModel_->rowAt(i.row()) : nullptr;
    return t ? t->id : 0;
}

void TfrmCompanyModel::ModelListChange() {
    const qint64 id = selectedTemplateId();
    std::vector<Grade> rows;
    if (id) {
        // On a DbError, rows stays empty. The grade grid is cleared rather than left showing
        // another template's grades.
        try {
            rows = ListGrades(db_, id);
        } catch (const db::DbError& e) {
            widgets::ShowError(tr("属性表载入失败：") + e.text());
        }
    }
    gradeModel_->setRows(std::move(rows));
}

void TfrmCompanyModel::AddTemplateClick() {
    TfrmCMMag dialog(db_, 0, this);
    dialog.exec();
    // Refreshes even after a cancel. The child dialog may already have written to the database
    // before it closed.
    FormCreate();
}

void TfrmCompanyModel::EditTemplateClick() {
    const qint64 id = selectedTemplateId();
    if (!id) return;
    TfrmCMMag dialog(db_, id, this);
    dialog.exec();
    FormCreate();
}

void TfrmCompanyModel::DeleteTemplateClick() {
    const QModelIndex i = templates_->currentIndex();
    const GradeTemplate* t = i.isValid() ? templateModel_->rowAt(i.row()) : nullptr;
    if (!t) return;
    const qint64 id = t->id;
    // The active template is refused before any confirmation is asked.
    if (t->active) {
        widgets::ShowWarning(tr("模板正在使用中，不能删除！"));
        return;
    }
    if (!widgets::AskConfirm(tr("确定删除当前模板吗？"))) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = DeleteGradeTemplate(db_, id); })) return;
    if (!out) {
        widgets::ShowWarning(out.message);
        return;
    }
    // Clearing the current index makes FormCreate's kept id 0. The list then falls back to row 0
    // instead of searching for the deleted id.
    templates_->selectionModel()->clearCurrentIndex();
    FormCreate();
}

void TfrmCompanyModel::SetCurrentClick() {
    const qint64 id = selectedTemplateId();
    if (!id) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = SetActiveGradeTemplate(db_, id); })) return;
    // The list is reloaded before the message box, so the new active flag is already visible
    // behind it.
    FormCreate();
    if (out)
        widgets::ShowInfo(out.message);
    else
        widgets::ShowError(out.message);
}

void TfrmCompanyModel::AddGradeClick() {
    const QModelIndex i = templates_->currentIndex();
    const GradeTemplate* t = i.isValid() ? templateModel_->rowAt(i.row()) : nullptr;
    if (!t) return;
    // The level dialog gets both the id and the name of the current template. Grades are reloaded
    // afterwards whatever the dialog returned.
    TfrmsLevel dialog(db_, t->id, t->name, this);
    dialog.exec();
    ModelListChange();
}

void TfrmCompanyModel::DeleteGradeClick() {
    const qint64 id = selectedTemplateId();
    // Deletion works on the template, not on a grade row. Nothing happens when no template is
    // current or the grade list is already empty.
    if (!id || gradeModel_->rows().empty()) return;
    if (!widgets::AskConfirm(tr("确实要删除分档属性吗？"))) return;
    GradeOutcome out;
    // The outcome's message is shown only when the call completed and reported a refusal. A thrown
    // failure is left to guarded. The grades are reloaded either way.
    if (widgets::guarded([&] { out = DeleteNewestGrade(db_, id); }) && !out)
        widgets::ShowError(out.message);
    ModelListChange();
}

}  // namespace zelta::resources
