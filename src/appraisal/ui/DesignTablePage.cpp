/*
 * A page for editing one appraisal table: its name, weight, evaluators, template and weighted
 * items. It keeps table_ as edited, stored_ as last opened or saved, and items_, which holds its
 * own stored copy. isEditing compares these, and updateState enables Save, Cancel and Export from
 * that comparison after each change. openTable, newTable and closeTable reset all three together,
 * and showTable copies table_ into the widgets with filling_ set so that their handlers do not
 * write back. save checks the table, then gives it, its items, the copy targets and stored_ to
 * SaveTable.
 */
#include "appraisal/ui/DesignTablePage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "appraisal/ui/DesignItemModel.h"
#include "appraisal/ui/TfrmEDC.h"
#include "exchange/ui/TableExportCommand.h"
#include "widgets/EmployeePicker.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::appraisal {

namespace {

QToolButton* pickButton(QWidget* parent, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("…"));
    b->setToolTip(tip);
    return b;
}

// Twelve significant digits in 'g' form keep binary noise out of sums: 0.1 + 0.2 shows as 0.3, and
// 100 shows without decimals.
QString pointText(double v) {
    return QString::number(v, 'g', 12);
}

}  // namespace

// The field is read-only, so its value comes only from the picker buttons or from showTable.
QLineEdit* newReadOnlyField(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f4f4f4; }"));
    return e;
}

DesignTablePage::DesignTablePage(db::Database& db, Mode mode, QWidget* parent)
    : QWidget(parent), db_(db), mode_(mode) {
    model_ = new DesignItemModel(&items_, this);
    name_ = new QLineEdit(this);
    power_ = new QSpinBox(this);
    // The box admits 0; whether a weight of 0 may be saved is left to CheckTableForSave, which
    // reads the typed text.
    power_->setRange(0, 100);
    admin_ = newReadOnlyField(this);
    accept_ = newReadOnlyField(this);
    template_ = newReadOnlyField(this);
    total_ = newReadOnlyField(this);
    adminCmd_ = pickButton(this, tr("选择考核者"));
    templateCmd_ = pickButton(this, tr("选择模板"));
    head_ = new QPushButton(tr("选用本机构负责人"), this);
    head_->setFlat(true);
    head_->setStyleSheet(
        QStringLiteral("QPushButton { color: blue; text-decoration: underline; }"));
    head_->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(tr("考核表名称"), this), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 4);
    fields->addWidget(new QLabel(tr("该表所占权重"), this), 0, 5);
    auto* powerBox = new QHBoxLayout;
    powerBox->addWidget(power_);
    powerBox->addWidget(new QLabel(QStringLiteral("%"), this));
    fields->addLayout(powerBox, 0, 6);
    fields->addWidget(new QLabel(tr("考 核 者"), this), 1, 0);
    fields->addWidget(admin_, 1, 1);
    fields->addWidget(adminCmd_, 1, 2);
    fields->addWidget(new QLabel(tr("被考核者"), this), 1, 3);
    auto* acceptBox = new QHBoxLayout;
    acceptBox->addWidget(accept_, 1);
    // Only unit tables pick their self evaluator; in employee mode acceptCmd_ stays unset, and
    // later code tests it before use.
    if (mode_ == Mode::Unit) {
        acceptCmd_ = pickButton(this, tr("选择被考核者"));
        acceptBox->addWidget(acceptCmd_);
    }
    fields->addLayout(acceptBox, 1, 4);
    fields->addWidget(head_, 1, 5, 1, 2);
    fields->addWidget(new QLabel(tr("选择模板"), this), 2, 0);
    fields->addWidget(template_, 2, 1);
    fields->addWidget(templateCmd_, 2, 2);
    fields->addWidget(new QLabel(tr("表分值"), this), 2, 3);
    fields->addWidget(total_, 2, 4);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(4, 2);

    grid_ = widgets::newItemWeightGrid(
        model_, [this](int row) { ScaleClick(row); }, this);
    sum_ = new QLabel(this);

    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    export_ = new QPushButton(tr("导 出"), this);
    for (QPushButton* b : {save_, cancel_, export_}) b->setAutoDefault(false);

    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(tr("权重和（为100时该考核表可用）："), this));
    footer->addWidget(sum_);
    footer->addStretch();
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    for (QPushButton* b : {save_, cancel_, export_}) buttons_->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(grid_, 1);
    layout->addLayout(footer);
    layout->addLayout(buttons_);

    connect(model_, &DesignItemModel::changed, this, &DesignTablePage::updateState);
    // textEdited fires only on the user's typing, not on showTable's setText, so this handler
    // needs no filling_ guard.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        table_.name = text;
        updateState();
    });
    // valueChanged also fires on showTable's setValue; filling_ stops that from counting as an
    // edit.
    connect(power_, &QSpinBox::valueChanged, this, [this](int v) {
        if (filling_) return;
        table_.power = v;
        updateState();
    });
    connect(adminCmd_, &QToolButton::clicked, this, &DesignTablePage::MainEvaluatorClick);
    if (acceptCmd_)
        connect(acceptCmd_, &QToolButton::clicked, this, &DesignTablePage::SelfEvaluatorClick);
    connect(templateCmd_, &QToolButton::clicked, this, &DesignTablePage::ApplyTemplateClick);
    // With no quickHead supplied, the link does nothing.
    connect(head_, &QPushButton::clicked, this, [this] {
        if (quickHead) quickHead();
    });
    connect(save_, &QPushButton::clicked, this, &DesignTablePage::SaveClick);
    connect(cancel_, &QPushButton::clicked, this, &DesignTablePage::CancelClick);
    connect(export_, &QPushButton::clicked, this, &DesignTablePage::ExportClick);
    widgets::ImeSwitcher::stamp(this);
    // This must come after every widget exists, because it disables the fields and sets the
    // buttons for the state with no table open.
    closeTable();
}

// A new table (id 0) counts as being edited even when untouched, so it can be saved. A stored one
// counts only when its fields or items differ from what was read.
bool DesignTablePage::isEditing() const {
    return open_ && (table_.id == 0 || !(table_ == stored_) || items_.hasPendingChanges());
}

// table_ and stored_ start equal, so the page opens with nothing to save.
void DesignTablePage::openTable(const DesignTable& table) {
    table_ = table;
    stored_ = table;
    open_ = true;
    widgets::guarded([&] { items_.load(db_, table.id); });
    model_->reset();
    showTable();
}

void DesignTablePage::newTable(const DesignTable& table) {
    table_ = table;
    stored_ = table;
    open_ = true;
    items_.clear();
    model_->reset();
    showTable();
    name_->setFocus();
}

void DesignTablePage::closeTable() {
    open_ = false;
    table_ = {};
    stored_ = {};
    items_.clear();
    model_->reset();
    showTable();
}

// The stored copy is left alone, so a new evaluator makes isEditing true until the table is saved
// or cancelled.
void DesignTablePage::setMainEvaluator(qint64 eId, const QString& name) {
    if (!open_) return;
    table_.adminMan = eId;
    table_.adminName = name;
    showTable();
}

void DesignTablePage::setSelfEvaluator(qint64 eId, const QString& name) {
    if (!open_) return;
    table_.acceptMan = eId;
    table_.acceptName = name;
    showTable();
}

// Writes only the field, not table_. In unit mode the next showTable overwrites it with
// table_.acceptName; in employee mode it stays.
void DesignTablePage::setAcceptDisplay(const QString& name) {
    accept_->setText(name);
}

void DesignTablePage::showTable() {
    filling_ = true;
    name_->setText(table_.name);
    power_->setValue(table_.power);
    admin_->setText(table_.adminName);
    if (mode_ == Mode::Unit) accept_->setText(table_.acceptName);
    template_->setText(table_.emName);
    total_->setText(open_ ? pointText(table_.nowTotal) : QString());
    filling_ = false;
    for (QWidget* w :
         std::initializer_list<QWidget*>{name_, power_, adminCmd_, templateCmd_, head_})
        w->setEnabled(open_);
    if (acceptCmd_) acceptCmd_->setEnabled(open_);
    updateState();
}

// The sum is blue only at exactly 100 and red otherwise. Export needs a stored table with no
// pending item changes, but unsaved edits to the table's own fields do not block it.
void DesignTablePage::updateState() {
    const double sum = items_.weightSum();
    sum_->setText(pointText(sum));
    sum_->setStyleSheet(items_.weightsComplete()
                            ? QStringLiteral("color: blue; font-weight: bold")
                            : QStringLiteral("color: #c00000; font-weight: bold"));
    const bool editing = isEditing();
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    export_->setEnabled(open_ && table_.id != 0 && !items_.hasPendingChanges());
    emit stateChanged();
}

// Moving the focus off a cell editor that is still open makes the view commit it, so a weight
// still being typed reaches items_ before it is checked or saved.
void DesignTablePage::commitGridEdit() {
    if (QWidget* editor = QApplication::focusWidget(); editor && grid_->isAncestorOf(editor))
        grid_->setFocus();
}

// A function-local static shared by every page, so one setTemplatePicker call serves all
// designers.
DesignTablePage::TemplatePicker& DesignTablePage::templatePicker() {
    static TemplatePicker picker;
    return picker;
}

void DesignTablePage::setTemplatePicker(TemplatePicker picker) {
    templatePicker() = std::move(picker);
}

void DesignTablePage::ApplyTemplateClick() {
    if (!open_) return;
    if (!templatePicker()) return;
    const auto picked = templatePicker()(db_, this);
    // open_ is tested again because the picker runs its own event loop, during which the page may
    // have been closed.
    if (!picked || !open_) return;
    widgets::guarded([&] {
        ApplyTemplate(db_, table_, items_, {picked->id, picked->name, double(picked->total)});
    });
    model_->reset();
    showTable();
}

void DesignTablePage::MainEvaluatorClick() {
    if (!open_) return;
    if (const auto p = widgets::PickEmployee(db_, this)) setMainEvaluator(p->eId, p->name);
}

void DesignTablePage::SelfEvaluatorClick() {
    if (!open_) return;
    if (const auto p = widgets::PickEmployee(db_, this)) setSelfEvaluator(p->eId, p->name);
}

// Commits the pending grid edit first, so a weight just typed counts as a pending change and
// triggers the save-first warning. After the editor closes, the grid selects the row the editor
// ended on.
void DesignTablePage::ScaleClick(int row) {
    if (!open_ || items_.size() == 0) return;
    commitGridEdit();
    // Every item needs its id before its scale descriptions can be written.
    if (isEditing()) {
        widgets::ShowWarning(saveTableFirstMessage());
        return;
    }
    TfrmEDC editor(db_, items_.items(), row, this);
    editor.exec();
    grid_->selectRow(editor.currentRow());
}

void DesignTablePage::SaveClick() {
    save();
}

bool DesignTablePage::save() {
    // With no table open there is nothing to save, so callers that save before moving on can go
    // ahead.
    if (!open_) return true;
    commitGridEdit();
    const SaveCheck check = CheckTableForSave(table_, power_->text(), items_, mode_ == Mode::Unit);
    if (!check.ok()) {
        if (check.warning)
            widgets::ShowWarning(check.message);
        else
            widgets::ShowInfo(check.message);
        // Only the name and the weight get the focus; the other fields are read-only and are
        // filled through their buttons.
        if (check.field == SaveField::Name) name_->setFocus();
        if (check.field == SaveField::Power) power_->setFocus();
        return false;
    }
    table_.power = power_->value();
    const std::vector<CopyTarget> copies = copyTargets ? copyTargets() : std::vector<CopyTarget>{};
    int others = 0;
    // The table's own object is not counted as a copy: copies for objects 5, 7 and 9 while object
    // 7's table is open give others = 2, and the progress dialog appears only when others > 0.
    for (const CopyTarget& c : copies) others += c.eoId != table_.eoId ? 1 : 0;
    progressMax_ = others;
    SaveResult result;
    {
        widgets::WaitCursor wait;
        if (others > 0) {
            QProgressDialog progress(tr("正在为所选员工保存考核表…"), tr("取 消"), 0, others, this);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(300);
            result = SaveTable(
                db_, table_, items_, copies,
                [&](int done, int total) {
                    progress.setMaximum(total);
                    progress.setValue(done);
                    QCoreApplication::processEvents();
                    return !progress.wasCanceled();
                },
                stored_);
        } else {
            result = SaveTable(db_, table_, items_, {}, {}, stored_);
        }
    }
    if (result.cancelled) {
        // Nothing of it was kept; the table stays in the window, ready to be saved again.
        widgets::ShowInfo(tr("保存已取消，没有为任何员工保存这张考核表。"));
        return false;
    }
    if (!result.ok) {
        widgets::ShowError(result.message);
        return false;
    }
    // table_ is as SaveTable left it, including a new id, and becomes the stored state, so the
    // page shows nothing pending.
    stored_ = table_;
    model_->reset();
    showTable();
    widgets::ShowInfo(result.message);
    // The second argument tells listeners whether copies for other employees were written too.
    emit saved(result.etId, others > 0);
    return true;
}

void DesignTablePage::CancelClick() {
    if (!open_) return;
    if (table_.id == 0) {
        // A table never stored goes away with its items.
        closeTable();
        return;
    }
    // The table's fields and its items go back to their last stored state, including a template
    // applied since.
    table_ = stored_;
    items_.cancel();
    model_->reset();
    showTable();
}

void DesignTablePage::ExportClick() {
    if (!open_ || table_.id == 0 || items_.hasPendingChanges()) return;
    // A unit table's sheet is named by exportSheetName when one is supplied, otherwise by the
    // table's name; an employee table passes no name.
    if (mode_ == Mode::Unit)
        exchange::ExportTableCommand(this, db_, exchange::TableExportKind::UnitDesign, table_.id,
                                     exportSheetName ? exportSheetName() : table_.name);
    else
        exchange::ExportTableCommand(this, db_, exchange::TableExportKind::EmployeeDesign,
                                     table_.id);
}

}  // namespace zelta::appraisal
