#pragma once

#include <QDialog>

#include "db/Database.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelta::app {

// "数据备份与恢复": the backups of the database file (date, size, why taken), a backup made
// now, and the restore of a chosen one, after which the program starts again at the login on
// the restored file. On a server database it says how the server's own tools back it up.
class TfrmBackup : public QDialog {
    Q_OBJECT

  public:
    TfrmBackup(db::Database& db, QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }
    QPushButton* backupButton() const { return backup_; }
    QPushButton* restoreButton() const { return restore_; }
    QLabel* note() const { return note_; }

    void BackupCmdClick();
    void RestoreCmdClick();
    void refresh();

  private:
    db::Database& db_;
    QString databasePath_;
    QString folder_;
    QLabel* note_;
    QTableWidget* list_;
    QPushButton* backup_;
    QPushButton* restore_;
    QPushButton* exit_;
};

// "12.5 MB", "830 KB", "512 字节".
QString fileSizeText(qint64 bytes);

}  // namespace zelta::app
