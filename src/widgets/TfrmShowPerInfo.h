/*
 * Declares the detail window of one performance note and its two callbacks. One callback stores
 * edited text and the other records confirmation. The window treats a false result from either as
 * failure and keeps its current state. The accessors expose its widgets and the editing flag.
 */
#pragma once

#include <QDialog>
#include <functional>

#include "appraisal/PerformanceNotes.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelta::widgets {

// "绩效信息（明细）": one performance note's text. The main evaluator edits an unconfirmed
// note here; the self evaluator reads it and confirms it; the result windows only read.
class TfrmShowPerInfo : public QDialog {
    Q_OBJECT

  public:
    using SaveFunction = std::function<bool(const QString& info)>;
    using ConfirmFunction = std::function<bool()>;

    // pnId, checked and info are read from note only here. The window keeps its own saved text and
    // check box from then on.
    TfrmShowPerInfo(const appraisal::PerNoteRow& note, bool readOnly, const QString& heading,
                    bool hideConfirm, SaveFunction save, ConfirmFunction confirm,
                    QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return memo_; }
    QCheckBox* checkedBox() const { return checked_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* quitButton() const { return quit_; }
    bool isEditing() const { return editing_; }

    void SaveCmdClick();
    void CancelCmdClick();
    void ConfirmNote();
    void reject() override;

  private:
    void setEditing(bool editing);

    QLabel* heading_;
    QCheckBox* checked_;
    QPlainTextEdit* memo_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* confirm_;
    QPushButton* quit_;
    QString saved_;
    bool readOnly_;
    bool editing_ = false;
    SaveFunction saveFn_;
    ConfirmFunction confirmFn_;
};

}  // namespace zelta::widgets
