/*
 * Implements the editor for a single grade template. A cmId of 0 opens a new template filled in
 * with the current user and date. Any other id loads that template from the list of grade
 * templates. row_ holds the last saved state, and showRow copies it into the fields while filling_
 * is set, so those programmatic changes do not start editing. Saving writes the fields back
 * through SaveGradeTemplate, and both cancel and close return to row_.
 */
#include "resources/ui/TfrmCMMag.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Session.h"
#include "db/SqlValue.h"
#include "widgets/DetailFields.h"
#include "widgets/DoubleClickFilter.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmCMMag::TfrmCMMag(db::Database& db, qint64 cmId, QWidget* parent)
    : QDialog(parent), db_(db), addMode_(cmId == 0) {
    setWindowTitle(tr("考核结果分档模板"));
    name_ = new QLineEdit(this);
    total_ = new QLineEdit(this);
    // The total accepts only whole numbers from 0 to 1000000.
    total_->setValidator(new QIntValidator(0, 1000000, total_));
    createMan_ = new QLineEdit(this);
    createMan_->setEnabled(false);
    createTime_ = new QLineEdit(this);
    createTime_->setEnabled(false);
    describe_ = new QPlainTextEdit(this);
    describe_->setToolTip(tr("双击可在大窗口中编辑"));
    current_ = new QCheckBox(tr("是否为当前模板"), this);
    // The current-template box only displays the flag; it cannot be clicked or focused.
    current_->setAttribute(Qt::WA_TransparentForMouseEvents);
    current_->setFocusPolicy(Qt::NoFocus);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    exit_ = new QPushButton(tr("退 出"), this);

    auto* form = new QFormLayout;
    form->addRow(tr("模板名称"), name_);
    form->addRow(tr("模板总分"), total_);
    form->addRow(tr("创建人"), createMan_);
    form->addRow(tr("创建时间"), createTime_);
    form->addRow(tr("模板描述"), describe_);
    form->addRow(QString(), current_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(440, 340);

    if (addMode_) {
        row_ = newGradeTemplate(app::Session::currentUserName(), QDate::currentDate());
    } else {
        widgets::guarded([&] {
            // If no template has that id, row_ keeps its default value.
            for (const GradeTemplate& t : ListGradeTemplates(db_))
                if (t.id == cmId) row_ = t;
        });
    }
    showRow();
    // A new template starts in editing, so it can be saved without first changing a field.
    setEditing(addMode_);

    const auto changed = [this] {
        if (!filling_) setEditing(true);
    };
    connect(name_, &QLineEdit::textEdited, this, changed);
    connect(total_, &QLineEdit::textEdited, this, changed);
    connect(describe_, &QPlainTextEdit::textChanged, this, changed);
    connect(save_, &QPushButton::clicked, this, &TfrmCMMag::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmCMMag::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmCMMag::reject);
    widgets::DoubleClickFilter::installMemoEditor(describe_, tr("模板描述"), this);
    widgets::ImeSwitcher::stamp(this);
    name_->setFocus();
}

void TfrmCMMag::showRow() {
    filling_ = true;
    name_->setText(row_.name);
    total_->setText(row_.total);
    createMan_->setText(row_.createMan);
    createTime_->setText(db::formatDate(row_.createTime));
    describe_->setPlainText(row_.describe);
    current_->setChecked(row_.active);
    widgets::showTextStarts(this);
    filling_ = false;
}

void TfrmCMMag::setEditing(bool editing) {
    editing_ = editing;
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    save_->setDefault(editing);
}

void TfrmCMMag::SaveCmdClick() {
    GradeTemplate edited = row_;
    edited.name = name_->text();
    edited.total = total_->text();
    edited.describe = describe_->toPlainText();
    GradeOutcome out;
    if (!widgets::guarded([&] { out = SaveGradeTemplate(db_, edited); })) return;
    if (!out) {
        widgets::ShowWarning(out.message);
        // A failed check moves the focus to the field it names.
        if (out.field == GradeField::Name) name_->setFocus();
        if (out.field == GradeField::Total) total_->setFocus();
        return;
    }
    // The id returned by the save is kept, so a new template is treated as stored from now on.
    edited.id = out.id;
    // The stored total is shown normalized: for example " 080 " becomes "80".
    edited.total = QString::number(edited.total.trimmed().toInt());
    row_ = edited;
    showRow();
    setEditing(false);
}

void TfrmCMMag::CancelCmdClick() {
    showRow();
    setEditing(false);
    // Cancelling a new template that was never saved closes the dialog, since there is nothing to
    // show.
    if (addMode_ && row_.id == 0) QDialog::reject();
}

void TfrmCMMag::reject() {
    if (editing_) {
        if (!widgets::AskDiscardEdits(tr("您改动的数据还未提交,确定退出吗?"))) return;
        // Once the user confirms, the fields return to the saved state before the dialog closes.
        showRow();
        setEditing(false);
    }
    QDialog::reject();
}

}  // namespace zelta::resources
