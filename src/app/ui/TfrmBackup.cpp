/*
 * Lists the backups of the current database file, takes a manual backup and restores a chosen one;
 * on a server database it only shows how to back up with the server's own tools and disables both
 * buttons. The constructor fills databasePath_ and folder_, which refresh, BackupCmdClick and
 * RestoreCmdClick all rely on. A restore is first checked with VerifyBackup. Only then is the
 * dialog accepted, and the restore itself is passed to RestartProgram from a zero-delay timer on
 * the application object.
 */
#include "app/ui/TfrmBackup.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "app/ui/Startup.h"
#include "setup/Backups.h"
#include "widgets/AutoBackup.h"
#include "widgets/Prompter.h"

namespace zelta::app {

namespace backups = setup::backups;

// Picks the largest unit the size reaches. For example, 13107200 bytes gives "12.5 MB", 1025 bytes
// gives "2 KB", and 512 bytes gives "512 字节".
QString fileSizeText(qint64 bytes) {
    const QLocale c = QLocale::c();
    // Uses the C locale, so the decimal point is always "." whatever the user's locale is.
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(c.toString(bytes / (1024.0 * 1024.0), 'f', 1));
    // Rounds up to whole kilobytes, so any size from 1024 to 1048575 bytes shows at least "1 KB"
    // and never "0 KB".
    if (bytes >= 1024) return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QObject::tr("%1 字节").arg(bytes);
}

// On a server database the constructor returns before databasePath_ and folder_ are set and before
// refresh runs, so both stay empty there.
TfrmBackup::TfrmBackup(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(tr("数据备份与恢复"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new QTableWidget(0, 4, this);
    list_->setHorizontalHeaderLabels({tr("备份时间"), tr("大小"), tr("备份原因"), tr("文件")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAlternatingRowColors(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    backup_ = new QPushButton(tr("立即备份"), this);
    restore_ = new QPushButton(tr("恢复所选备份"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    // The exit button is not auto-default, so Enter does not close the dialog while a row is
    // selected.
    exit_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup_);
    buttons->addWidget(restore_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(820, 480);

    connect(backup_, &QPushButton::clicked, this, &TfrmBackup::BackupCmdClick);
    connect(restore_, &QPushButton::clicked, this, &TfrmBackup::RestoreCmdClick);
    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    // Restore is enabled only while a row is selected on a file database. This is the only place
    // that turns it on; refresh turns it off each time.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        restore_->setEnabled(!db_.isPostgres() && !list_->selectedItems().isEmpty());
    });

    // describe() names the server database here. In the file branch below, the same call gives the
    // file path that backups are listed and restored against.
    if (db_.isPostgres()) {
        note_->setText(
            tr("当前使用的是服务器数据库（%1），由数据库服务器备份，本窗口不备份也不恢复。\n"
               "备份：pg_dump -Fc -f 备份文件 数据库名\n"
               "恢复：pg_restore --clean --if-exists -d 数据库名 备份文件\n"
               "详见说明书（README）“服务器数据库的备份与恢复”。")
                .arg(db_.describe()));
        list_->hide();
        backup_->setEnabled(false);
        restore_->setEnabled(false);
        return;
    }
    databasePath_ = db_.describe();
    folder_ = widgets::BackupFolderOf(db_);
    // Keep=0 switches the note to the "automatic backups off" text; any value above 0 is shown as
    // the number of automatic backups kept.
    const int keep = AppConfig::backupKeep();
    note_->setText(tr("数据库文件：%1\n备份文件夹：%2\n%3")
                       .arg(QDir::toNativeSeparators(databasePath_),
                            QDir::toNativeSeparators(folder_),
                            keep > 0 ? tr("每天第一次启动、结束考核、生成绩效工资和导入之前自动备份"
                                          "，保留最近 %1 个自动备份"
                                          "（ZeltaDB.ini 的 [Backup] Keep）；手动备份不自动删除。")
                                           .arg(keep)
                                     : tr("自动备份已关闭（ZeltaDB.ini 的 [Backup] Keep=0）。")));
    refresh();
}

// Rebuilds the table from the backup folder. It first clears the rows and disables restore,
// because clearing drops the selection without a later selection change re-enabling the button.
void TfrmBackup::refresh() {
    list_->setRowCount(0);
    restore_->setEnabled(false);
    if (db_.isPostgres()) return;
    const auto files = backups::ListBackups(folder_, databasePath_);
    list_->setRowCount(int(files.size()));
    for (int r = 0; r < int(files.size()); ++r) {
        const auto& f = files[size_t(r)];
        auto* when = new QTableWidgetItem(f.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The full path is kept on column 0 of each row. RestoreCmdClick reads it from there,
        // whichever cell of the row is selected.
        when->setData(Qt::UserRole, f.path);
        list_->setItem(r, 0, when);
        auto* size = new QTableWidgetItem(fileSizeText(f.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list_->setItem(r, 1, size);
        list_->setItem(r, 2, new QTableWidgetItem(backups::triggerText(f.trigger)));
        // The file column shows the path relative to the backup folder.
        list_->setItem(r, 3, new QTableWidgetItem(QDir(folder_).relativeFilePath(f.path)));
    }
    list_->resizeColumnsToContents();
}

// The list is refreshed before the message, whether or not the backup succeeded, so the table is
// current when the user reads it.
void TfrmBackup::BackupCmdClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto r = backups::TakeBackupInto(db_, folder_, backups::Trigger::Manual,
                                           AppConfig::databasePassword());
    QApplication::restoreOverrideCursor();
    refresh();
    if (r.ok)
        widgets::ShowInfo(
            tr("备份成功，已通过检查。\n%1").arg(QDir::toNativeSeparators(r.file.path)));
    else
        widgets::ShowError(r.message);
}

// Steps in order: confirm with the user, verify the file, accept the dialog, then restore through
// RestartProgram. A refusal or a failed check returns before anything is closed.
void TfrmBackup::RestoreCmdClick() {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty() || db_.isPostgres()) return;
    // Single selection means every selected item is in one row; the first item gives that row.
    const int row = selected.first()->row();
    const QString path = list_->item(row, 0)->data(Qt::UserRole).toString();
    const QString when = list_->item(row, 0)->text();
    if (!widgets::AskConfirm(tr("将用 %1 的备份替换当前数据库：此后所做的全部修改都将丢失。\n"
                                "当前数据库文件会先另存为一个备份。\n"
                                "恢复后程序将重新启动，请重新登录。\n\n确实要恢复吗？")
                                 .arg(when)))
        return;
    // Checked here first, so a damaged backup is refused before anything closes.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList problems = backups::VerifyBackup(path, AppConfig::databasePassword());
    QApplication::restoreOverrideCursor();
    if (!problems.isEmpty()) {
        widgets::ShowError(tr("该备份未通过检查，不能恢复，数据库未作改动：\n%1")
                               .arg(problems.mid(0, 10).join(QLatin1Char('\n'))));
        return;
    }
    // Copies of the path and folder are captured because the dialog is gone before the restore
    // runs; TfrmMain::runModal deletes it once exec returns.
    const QString target = databasePath_, folder = folder_;
    const auto restore = [path, target, folder] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const db::Outcome o =
            backups::RestoreBackup(path, target, folder, AppConfig::databasePassword());
        QApplication::restoreOverrideCursor();
        if (o)
            widgets::ShowInfo(QObject::tr("恢复成功。\n%1\n请重新登录。").arg(o.message));
        else
            widgets::ShowError(o.message);
    };
    // Accepting closes the dialog so it is not among the windows open when the restart begins.
    accept();
    // Once this window is gone: the main window closes, then the connection, then the restore.
    QTimer::singleShot(0, qApp, [restore] {
        if (!RestartProgram(restore))
            widgets::ShowWarning(
                QObject::tr("还有窗口中的修改未保存，没有恢复。请先保存或放弃修改后再恢复。"));
    });
}

}  // namespace zelta::app
