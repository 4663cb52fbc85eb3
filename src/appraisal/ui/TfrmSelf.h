#pragma once

#include "appraisal/ui/EvaluationWindow.h"

namespace zelta::appraisal {

// "自评／反馈": the self evaluator scores his tables, writes his work summary, submits, and
// reads the main evaluator's opinion, correction, interview record and performance notes.
class TfrmSelf : public EvaluationWindow {
    Q_OBJECT

  public:
    TfrmSelf(db::Database& db, qint64 userId, QWidget* parent = nullptr);

    QPushButton* submitButton() const { return submit_; }

    void ComitCmdClick();

  protected:
    db::Outcome saveChanges() override;
    void applyAuditState() override;

  private:
    QPushButton* submit_ = nullptr;
};

}  // namespace zelta::appraisal
