#pragma once

#include <QDialog>

#include "db/Database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelta::app {

// "密码修改": the logged-in user changes his own password. In the Forced mode (right after
// logging in with a password the administrator gave) the old password is the one just typed
// at the login, and the window closes with Accepted only once a new password is saved.
class TfrmPwd : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Change, Forced };

    TfrmPwd(db::Database& db, qint64 eId, Mode mode, QWidget* parent = nullptr,
            const QString& oneTimePassword = {});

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
    QString oneTimePassword_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QPushButton* change_;
    QPushButton* cancel_;
};

}  // namespace zelta::app
