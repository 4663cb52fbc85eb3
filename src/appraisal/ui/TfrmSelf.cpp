/*
 * Specializes the shared evaluation window for the self role. It adds a submit button, stores
 * pending scores with the summary, and allows submitting only while the table is not yet audited.
 */
#include "appraisal/ui/TfrmSelf.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "appraisal/SelfEvaluation.h"
#include "appraisal/ui/EvaluationItemModel.h"
#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::appraisal {

TfrmSelf::TfrmSelf(db::Database& db, qint64 userId, QWidget* parent)
    : EvaluationWindow(db, userId, EvaluatorRole::Self, parent) {
    submit_ = makeButton(tr("提 交"));
    for (QPushButton* b :
         {submit_, saveButton(), cancelButton(), exportButton(), notesButton(), interviewButton()})
        addButton(b);
    addButton(quitButton());
    connect(submit_, &QPushButton::clicked, this, &TfrmSelf::ComitCmdClick);
    applyAuditState();
}

db::Outcome TfrmSelf::saveChanges() {
    SelfChanges c;
    c.scores = model()->pendingScores();
    // The summary is sent only when it was changed; otherwise only the pending scores go out.
    if (ownMemoDirty_) c.selfIdea = ownMemo()->toPlainText();
    return SaveSelf(db_, table_->etId, userId_, table_->adminFlag, c, stamp_);
}

void TfrmSelf::applyAuditState() {
    if (!submit_) return;  // called by the base before the button exists
    // Submitting needs an open table whose adminFlag is still false.
    submit_->setEnabled(table_ && !table_->adminFlag);
}

void TfrmSelf::ComitCmdClick() {
    if (!table_) return;
    // Pending edits are stored first; if that fails, nothing is submitted.
    if (!savePending()) return;
    if (!widgets::AskConfirm(tr("确定提交本次自评吗?"))) return;
    db::Outcome o;
    if (!widgets::guarded([&] {
            o = SubmitSelfEvaluation(db_, table_->etId, userId_, table_->adminFlag, stamp_);
        }))
        return;
    if (!o) widgets::ShowWarning(o.message);
    // The table is reopened even after a refused submit, so the window shows the stored state.
    reopen();
}

}  // namespace zelta::appraisal
