#pragma once

#include "appraisal/ui/EvaluationWindow.h"

namespace zelta::appraisal {

// "主评／辅导": the main evaluator scores, corrects, writes his opinion and the interview
// record, keeps performance notes, and audits or reverse-audits each table.
class TfrmAdmin : public EvaluationWindow {
    Q_OBJECT

  public:
    TfrmAdmin(db::Database& db, qint64 userId, QWidget* parent = nullptr);

    QPushButton* auditButton() const { return check_; }
    QPushButton* reverseAuditButton() const { return noCheck_; }

    void CheckCmdClick();
    void NoCheckCmdClick();

  protected:
    db::Outcome saveChanges() override;
    void applyAuditState() override;

  private:
    QPushButton* noCheck_ = nullptr;
    QPushButton* check_ = nullptr;
};

}  // namespace zelta::appraisal
