#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelta::org {

// "重置密码": the administrator chooses how the selected employees get a new password: one
// generated here, or one he types. The window only asks; the permission window resets and
// shows the result.
class TfrmResetPwd : public QDialog {
    Q_OBJECT

public:
    // `who`: the names of the employees concerned, as the window lists them.
    explicit TfrmResetPwd(const QStringList& who, QWidget* parent = nullptr);

    QRadioButton* generateChoice() const { return generate_; }
    QRadioButton* typeChoice() const { return type_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // After Accepted: whether the password was generated, and the password itself.
    bool generated() const;
    QString password() const { return chosen_; }

private:
    void OkCmdClick();

    QRadioButton* generate_;
    QRadioButton* type_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString chosen_;
};

}  // namespace zelta::org
