#pragma once

#include <QWidget>
#include <optional>

#include "db/Database.h"
#include "org/OrgDetails.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::org {

// The tab "组织机构信息" of the staff window: the descriptive columns of one unit. Typing in
// a field starts an edit; "保 存" and "取 消" are enabled only while one is open.
class UnitDetailsPanel : public QWidget {
    Q_OBJECT

public:
    explicit UnitDetailsPanel(db::Database& db, QWidget* parent = nullptr);

    // Shows a unit, dropping unsaved edits without a question; an unknown id empties the panel.
    void showUnit(qint64 stId);
    void clearPanel();
    bool isEditing() const { return editing_; }
    std::optional<UnitDetails> shown() const { return shown_; }

    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* numberEdit() const { return number_; }

    // "保 存": writes the edit; on failure the edit stays open.
    void SaveUnitDetails();
    // "取 消": drops the edit.
    void CancelUnitDetails();

signals:
    void saved(qint64 stId);

private:
    void fill(const UnitDetails& d);
    UnitDetails collect() const;
    void setEditing(bool on);
    void edited();

    db::Database& db_;
    std::optional<UnitDetails> shown_;
    bool editing_ = false;
    bool filling_ = false;
    QLineEdit* name_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLineEdit* shortName_ = nullptr;
    QLineEdit* sort_ = nullptr;
    QPlainTextEdit* work_ = nullptr;
    QPlainTextEdit* function_ = nullptr;
    QPlainTextEdit* magArea_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
