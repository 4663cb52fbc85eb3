#pragma once

#include "db/Database.h"
#include "org/OrgDetails.h"
#include "org/ui/DetailsPanel.h"

class QLineEdit;
class QPlainTextEdit;

namespace zelta::org {

// The tab "组织机构信息" of the staff window: the descriptive columns of one unit. Typing in
// a field starts an edit; "保 存" and "取 消" are enabled only while one is open.
class UnitDetailsPanel : public DetailsPanel<UnitDetails> {
    Q_OBJECT

  public:
    explicit UnitDetailsPanel(db::Database& db, QWidget* parent = nullptr);

    // Shows a unit, dropping unsaved edits without a question; an unknown id empties the panel.
    void showUnit(qint64 stId);
    QLineEdit* numberEdit() const { return number_; }

    // "保 存": writes the edit; on failure the edit stays open.
    void SaveUnitDetails();
    // "取 消": drops the edit.
    void CancelUnitDetails();

  private:
    void showFields(const UnitDetails& d) override;
    UnitDetails collect() const override;

    QLineEdit* name_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* shortName_ = nullptr;
    QLineEdit* sort_ = nullptr;
    QPlainTextEdit* work_ = nullptr;
    QPlainTextEdit* function_ = nullptr;
    QPlainTextEdit* magArea_ = nullptr;
};

}  // namespace zelta::org
