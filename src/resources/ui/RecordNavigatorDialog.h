#pragma once

#include <QDialog>

#include "db/Outcome.h"

class QCheckBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::resources {

// A dialog that edits one record of a list at a time: the row of first/prior/next/last beside
// new/save/cancel/exit, the editing state those buttons follow, and the question on leaving
// with unsaved changes. Subclasses load a row and write the record.
class RecordNavigatorDialog : public QDialog {
    Q_OBJECT

  public:
    QPushButton* firstButton() const { return first_; }
    QPushButton* priorButton() const { return prior_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* lastButton() const { return last_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    bool isEditing() const { return editing_; }
    // The list row the dialog stands on (-1 while a new record is being written).
    int currentRow() const { return row_; }

    void reject() override;

  protected:
    explicit RecordNavigatorDialog(QWidget* parent);

    // Puts `form` above the button row and wires the buttons; call once the fields exist.
    void layOut(QLayout* form);
    // Typing in these starts an edit (not while a record is being shown).
    void watch(QLineEdit* line, QCheckBox* box, QPlainTextEdit* memo);

    virtual int recordCount() const = 0;
    // Makes the record of `row` current and shows it.
    virtual void loadRow(int row) = 0;
    virtual bool NewClick() = 0;
    virtual void SaveCmdClick() = 0;

    void moveTo(int row);
    void setEditing(bool editing);
    void CancelCmdClick();
    // After a write: false, with the error shown (unless `ran` is false: the failure was shown
    // already) and the dialog closed, when it did not succeed.
    bool saveSucceeded(bool ran, const db::Outcome& out);
    // After a successful write: stands on `row` of the requeried list, or on its first row
    // when the filter hides the saved record.
    void standOn(int row);

    int row_ = -1;
    bool editing_ = false;
    bool filling_ = false;

  private:
    QPushButton* first_ = nullptr;
    QPushButton* prior_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* last_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::resources
