/*
 * Declares the dialog for one grade template. Its fields and buttons are exposed through
 * accessors. The editing and filling flags, together with the loaded GradeTemplate row, make up
 * the state its save and cancel handlers work on. reject() is overridden so that the exit button,
 * the close box and Esc all take a single path.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"
#include "resources/GradeTemplates.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::resources {

// "考核结果分档模板": creates (cmId 0) or edits one grade template.
class TfrmCMMag : public QDialog {
    Q_OBJECT

  public:
    TfrmCMMag(db::Database& db, qint64 cmId, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* totalEdit() const { return total_; }
    QPlainTextEdit* describeEdit() const { return describe_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    bool isEditing() const { return editing_; }
    qint64 templateId() const { return row_.id; }

    void reject() override;  // "退 出", the close box and Esc

  private:
    void showRow();
    void setEditing(bool editing);
    void SaveCmdClick();
    void CancelCmdClick();

    db::Database& db_;
    GradeTemplate row_;
    bool addMode_;
    bool editing_ = false;
    bool filling_ = false;
    QLineEdit* name_;
    QLineEdit* total_;
    QLineEdit* createMan_;
    QLineEdit* createTime_;
    QPlainTextEdit* describe_;
    QCheckBox* current_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
};

}  // namespace zelta::resources
