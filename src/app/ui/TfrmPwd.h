#pragma once

#include <QDialog>

#include "db/Database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelta::app {

// "密码修改": the logged-in user changes his own password. In the Forced mode (an account
// that has no password yet, right after its login) the old password is empty and fixed, and
// the window closes with Accepted only once a password is saved.
class TfrmPwd : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Change, Forced };

    TfrmPwd(db::Database& db, qint64 eId, Mode mode, QWidget* parent = nullptr);

    QLineEdit* oldEdit() const { return old_; }
    QLineEdit* newEdit() const { return new_; }
    QLineEdit* confirmEdit() const { return confirm_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void ChangeCmdClick();

    db::Database& db_;
    qint64 eId_;
    Mode mode_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QPushButton* change_;
    QPushButton* cancel_;
};

}  // namespace zelta::app
