/*
 * The main evaluator's window, built on EvaluationWindow: it puts a reverse-audit and an audit
 * button ahead of the base's buttons and keeps both in step with the open table's adminFlag.
 * saveChanges gathers the pending scores, the correction, the opinion and the interview draft into
 * one MainChanges for SaveMain. Both audit actions first post pending edits through savePending,
 * ask for confirmation, run the database call under guarded, and then reopen the table so the
 * window shows what is stored.
 */
#include "appraisal/ui/TfrmAdmin.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "appraisal/MainEvaluation.h"
#include "appraisal/ui/EvaluationItemModel.h"
#include "appraisal/ui/ScoreHistoryView.h"
#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::appraisal {

TfrmAdmin::TfrmAdmin(db::Database& db, qint64 userId, QWidget* parent)
    : EvaluationWindow(db, userId, EvaluatorRole::Main, parent) {
    noCheck_ = makeButton(tr("反审核"));
    check_ = makeButton(tr("审 核"));
    // The score-history button reads table_ when it is clicked, through the lambda, and gets 0
    // while no table is open.
    for (QPushButton* b :
         {noCheck_, check_, saveButton(), cancelButton(), exportButton(), notesButton(),
          interviewButton(),
          ScoreHistoryView::tableButton(this, db_, [this] { return table_ ? table_->etId : 0; }),
          quitButton()})
        addButton(b);
    connect(check_, &QPushButton::clicked, this, &TfrmAdmin::CheckCmdClick);
    connect(noCheck_, &QPushButton::clicked, this, &TfrmAdmin::NoCheckCmdClick);
    // Sets the audit buttons for the state the base left; applyAuditState's early return covers
    // the calls made before check_ existed.
    applyAuditState();
}

db::Outcome TfrmAdmin::saveChanges() {
    MainChanges c;
    c.scores = model()->pendingScores();
    // The correction and its memo are gathered only while the table is not audited; once adminFlag
    // is set, whatever was typed there is not saved.
    if (modifyDirty_ && !table_->adminFlag) {
        bool ok = false;
        const QString text = modifyEdit()->text().trimmed();
        const double modify = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!text.isEmpty() && !ok) return db::Outcome::failure(tr("修正分数必须是数字！"));
        // Only a value that differs from the stored one is set in c.
        if (modify != table_->modify) c.modify = modify;
        if (modifyMemo()->toPlainText() != table_->modifyMemo)
            c.modifyMemo = modifyMemo()->toPlainText();
    }
    if (ownMemoDirty_) c.adminIdea = ownMemo()->toPlainText();
    if (interviewDraft_) c.interview = *interviewDraft_;
    return SaveMain(db_, table_->etId, userId_, table_->adminFlag, c, stamp_);
}

void TfrmAdmin::applyAuditState() {
    if (!check_) return;  // called by the base before the buttons exist
    const bool open = table_.has_value();
    const bool audited = open && table_->adminFlag;
    check_->setEnabled(open && !audited);
    noCheck_->setEnabled(open && audited);
}

void TfrmAdmin::CheckCmdClick() {
    if (!table_) return;
    // If posting the pending edits fails or is refused, the audit does not run.
    if (!savePending()) return;
    if (!widgets::AskConfirm(tr("确定审核本次主评吗?(审核后将不能做\"评分\"和\"修正\"操作)")))
        return;
    db::Outcome o;
    if (!widgets::guarded(
            [&] { o = AuditTable(db_, table_->etId, userId_, table_->adminFlag, stamp_); }))
        return;
    // A refused audit is shown, but reopen still runs so the window matches the database.
    if (!o) widgets::ShowWarning(o.message);
    reopen();
}

void TfrmAdmin::NoCheckCmdClick() {
    if (!table_) return;
    // An opinion or interview record typed since the audit is kept, as the audit keeps it.
    if (!savePending()) return;
    if (!widgets::AskConfirm(tr("反审核后,该表的最终分数将被清空!确实要反审核吗?"))) return;
    db::Outcome o;
    if (!widgets::guarded(
            [&] { o = ReverseAudit(db_, table_->etId, userId_, table_->adminFlag, stamp_); }))
        return;
    if (!o) widgets::ShowWarning(o.message);
    reopen();
}

}  // namespace zelta::appraisal
