#pragma once

#include <QDialog>

#include "db/Database.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace zelta::pay {

// "【下载考核工资】": the finished projects; "确 定" generates the pay of the current account
// set for the chosen one. While it runs, "确 定" is disabled and "取 消" stops the run between
// two members (running again finishes it).
class TfrmNewExamPay : public QDialog {
    Q_OBJECT

  public:
    TfrmNewExamPay(db::Database& db, qint64 eatId, const QString& eatName,
                   QWidget* parent = nullptr);

    QTreeWidget* projectList() const { return TableList_; }
    QPushButton* okButton() const { return OKCmd_; }
    QPushButton* cancelButton() const { return CanCmd_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* captionPanel() const { return Panel10_; }
    bool running() const { return running_; }

    void OKCmdClick();
    // Esc, the close box and "取 消": while a run is under way, stop it between two members.
    void reject() override;

  private:
    void CanCmdClick();
    void updateButtons();

    db::Database& db_;
    qint64 eatId_;
    QTreeWidget* TableList_;
    QLabel* Panel10_;
    QProgressBar* progress_;
    QPushButton* OKCmd_;
    QPushButton* CanCmd_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace zelta::pay
