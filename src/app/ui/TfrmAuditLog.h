#pragma once

#include <QDialog>
#include <vector>

#include "db/AuditTrail.h"
#include "db/Database.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zelta::app {

// "操作日志": the audit trail of administrative changes, read only, filtered by day, user and
// kind, newest first, and exported to a workbook as shown.
class TfrmAuditLog : public QDialog {
    Q_OBJECT

  public:
    TfrmAuditLog(db::Database& db, QWidget* parent = nullptr);

    QDateEdit* fromEdit() const { return from_; }
    QDateEdit* toEdit() const { return to_; }
    QComboBox* userCombo() const { return user_; }
    QComboBox* kindCombo() const { return kind_; }
    QTableWidget* list() const { return list_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* queryButton() const { return query_; }
    QPushButton* exportButton() const { return export_; }

    void QueryCmdClick();
    void ExportCmdClick();

  private:
    db::Database& db_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* user_;
    QComboBox* kind_;
    QPushButton* query_;
    QPushButton* export_;
    QPushButton* exit_;
    QTableWidget* list_;
    QLabel* count_;
    std::vector<db::audit::Row> rows_;
};

}  // namespace zelta::app
