#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QLabel;

namespace zelta::app {

// "建立数据库": offered at the first start when the default database file does not exist yet.
// The user chooses the demo company or an empty database with an administrator of his own;
// the file is built (in a temporary file, renamed into place when complete) and the dialog
// closes with Accepted. The logins to use are in logins() afterwards.
class TfrmNewDb : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmNewDb(const QString& path, QWidget* parent = nullptr);

    QRadioButton* demoChoice() const { return demo_; }
    QRadioButton* emptyChoice() const { return empty_; }
    QLineEdit* companyEdit() const { return company_; }
    QLineEdit* loginEdit() const { return login_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* confirmEdit() const { return confirm_; }
    QPushButton* createButton() const { return create_; }
    QPushButton* cancelButton() const { return cancel_; }

    QStringList logins() const { return logins_; }
    // The administrator's login of an empty database, to put into the login box.
    QString adminLogin() const;
    bool demoChosen() const;

    void CreateCmdClick();

  private:
    void updateEnabled();

    QString path_;
    QRadioButton* demo_;
    QRadioButton* empty_;
    QLineEdit* company_;
    QLineEdit* login_;
    QLineEdit* password_;
    QLineEdit* confirm_;
    QPushButton* create_;
    QPushButton* cancel_;
    QStringList logins_;
};

}  // namespace zelta::app
