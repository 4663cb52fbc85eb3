/*
 * Runs staff export and import for the staff window, each behind a file prompt, a progress dialog
 * and the message boxes that report the result. Both hand a ProgressFeed to the exchange routine
 * as its callback, so the routine's calls refresh the dialog and learn of a cancel. The busy
 * cursor covers only the routine itself, and the dialog is reset before any message box appears.
 * registerStaffExchangeCommands() installs both as TfrmEmpInfo's handlers.
 */
#include "exchange/ui/StaffExchangeCommands.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>

#include "exchange/SheetReader.h"
#include "exchange/StaffExchange.h"
#include "exchange/ui/ImportReportDialog.h"
#include "org/StaffListModel.h"
#include "org/ui/TfrmEmpInfo.h"
#include "widgets/AutoBackup.h"
#include "widgets/Prompter.h"

namespace zelta::exchange {

namespace {

// The hourglass for the length of a scope, restored however the scope ends.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Feeds a progress dialog from an operation's callback. Repainting and handling events after
// every row would cost more than the row itself, so the dialog is brought up to date every
// few hundredths of a second; a press on its cancel button stops the operation.
class ProgressFeed {
  public:
    explicit ProgressFeed(QProgressDialog& dialog) : m_dialog(dialog) { m_clock.start(); }

    // Refreshes on the first call, on the last, and whenever 30 ms have passed since the last
    // refresh; the cancel check runs on every call. max(total, 1) keeps the range from being 0..0,
    // which QProgressDialog shows as a busy bar. For example, total 0 and done 0 give the range
    // 0..1 at value 0.
    bool operator()(int done, int total) {
        if (done == 0 || done >= total || m_clock.elapsed() >= 30) {
            m_clock.restart();
            m_dialog.setMaximum(std::max(total, 1));
            m_dialog.setValue(std::min(done, std::max(total, 1)));
            QCoreApplication::processEvents();
        }
        return !m_dialog.wasCanceled();
    }

  private:
    QProgressDialog& m_dialog;
    QElapsedTimer m_clock;
};

QString withXlsxSuffix(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
               ? path
               : path + QStringLiteral(".xlsx");
}

}  // namespace

bool ExportStaffCommand(QWidget* parent, db::Database& db, const std::vector<qint64>& ids) {
    if (ids.empty()) return false;
    const QString defaultPath = QDir::home().filePath(SheetBuilder::fitSheetName(staffSheetName()) +
                                                      QStringLiteral(".xlsx"));
    const QString chosen = widgets::Prompter::current().saveFileName(
        QObject::tr("导出员工"), defaultPath, QObject::tr("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty()) return false;
    const QString path = withXlsxSuffix(chosen);

    QProgressDialog progress(QObject::tr("正在导出员工…"), QObject::tr("取 消"), 0, 100, parent);
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work takes more than half a second.
    progress.setMinimumDuration(500);
    ProgressFeed feed(progress);
    StaffExportResult out;
    {
        BusyCursor busy;
        // std::ref passes the feed itself rather than a copy, so its clock carries across calls.
        out = ExportStaff(db, ids, path, std::ref(feed));
    }
    progress.reset();
    if (out.cancelled) return false;
    if (!out.saved.ok()) {
        widgets::ShowError(out.saved.message());
        return false;
    }
    if (!out.saved.notice().isEmpty()) widgets::ShowWarning(out.saved.notice());
    widgets::ShowSavedFile(path);
    return true;
}

bool ExportStaffCommand(QWidget* parent, db::Database& db, const org::StaffListModel& list) {
    if (!list.isOpen()) return false;
    std::vector<qint64> ids;
    ids.reserve(list.rowCount());
    // Ids follow the model's row order, so the file lists what the window shows.
    for (int r = 0; r < list.rowCount(); ++r) ids.push_back(list.employeeIdAt(r));
    return ExportStaffCommand(parent, db, ids);
}

bool ImportStaffCommand(QWidget* parent, db::Database& db) {
    const QString path = widgets::Prompter::current().openFileName(
        QObject::tr("导入员工"), QDir::homePath(), SheetReader::fileDialogFilter());
    if (path.isEmpty()) return false;
    // A false answer from BackupBefore stops the import before the file is read.
    if (!widgets::BackupBefore(db, setup::backups::Trigger::Import)) return false;

    QProgressDialog progress(QObject::tr("正在导入员工…"), QObject::tr("取 消"), 0, 100, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    ProgressFeed feed(progress);
    StaffImportResult out;
    {
        BusyCursor busy;
        // Reading the file is part of the work the user sees and can stop.
        progress.setLabelText(QObject::tr("正在读取文件…"));
        bool readingDone = false;
        // A second feed with its own clock serves the reading phase; both feeds drive the same
        // dialog.
        ProgressFeed readFeed(progress);
        out = ImportStaff(
            db, path,
            [&](int done, int total) {
                // The first call of this callback switches the label from reading to importing,
                // and only once.
                if (!readingDone) {
                    readingDone = true;
                    progress.setLabelText(QObject::tr("正在导入员工…"));
                }
                return feed(done, total);
            },
            std::ref(readFeed));
    }
    progress.reset();
    // A cancel before any row was counted leaves nothing to report.
    if (out.cancelled && out.total == 0) return false;
    if (!out.opened) {
        widgets::ShowWarning(out.message());
        return false;
    }
    if (!out.error.isEmpty()) widgets::ShowError(out.error);
    widgets::ShowInfo(out.message());
    // Modeless, so this function returns without waiting for the list to close.
    ImportReportDialog::showFor(parent, out.report);
    return out.imported > 0;
}

void registerStaffExchangeCommands() {
    org::TfrmEmpInfo::setExportCommand([](org::TfrmEmpInfo& window) {
        ExportStaffCommand(&window, window.database(), window.staffList());
    });
    org::TfrmEmpInfo::setImportCommand([](org::TfrmEmpInfo& window) {
        // The list is reloaded only when someone was added.
        if (ImportStaffCommand(&window, window.database())) window.reloadStaffList();
    });
}

}  // namespace zelta::exchange
