#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "exchange/ImportReport.h"
#include "exchange/SaveOutcome.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetGrid.h"
#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Staff sheets: one employee per row from row 2 under a row of headings, in 21 columns
// (staff number, name, sex, birth date, ... language skills). The export and the import share
// the layout, so an exported sheet can be imported again.

// One column of the layout: its heading and the Employee column it carries.
struct StaffSheetColumn {
    QString heading;
    QString column;
    bool isDate = false;
    bool trimmed = true;  // the import trims the cell (dates are parsed, not trimmed)
};
const std::vector<StaffSheetColumn>& staffSheetColumns();
QStringList staffSheetHeadings();
// "员工资料": the worksheet's name, and the default file name of the export.
QString staffSheetName();

// Called as rows are done: rows done, rows in all. Returning false stops the work.
using StaffProgress = std::function<bool(int done, int total)>;

// The sheet of the employees `ids`, in the order given (the order of the staff list);
// ids that no longer exist are left out. Every data cell has the text format, so a staff
// number such as 0012 or an ID number of 18 digits stays as written. Throws db::DbError when
// the rows cannot be read; nullopt when `progress` stopped it.
std::optional<SheetBuilder> buildStaffSheet(db::Database& db, const std::vector<qint64>& ids,
                                            const StaffProgress& progress = {});

struct StaffExportResult {
    SaveOutcome saved;
    bool cancelled = false;  // stopped through the progress callback; nothing written
    int rows = 0;            // employees written

    bool ok() const { return !cancelled && saved.ok(); }
};
// Builds the sheet and writes it to `path`. A file that cannot be created reports
// "文件无法写入:…" (see cannotWriteFileMessage()), any other failure (reading the rows
// included) "系统错误：请获取开发商技术支持！".
StaffExportResult ExportStaff(db::Database& db, const std::vector<qint64>& ids, const QString& path,
                              const StaffProgress& progress = {});

// A date cell as the import understands it: year-month-day with "-", "/" or "." between
// (a time after it is ignored), or "2005年9月1日", blanks around allowed. Anything else
// (including a date that does not exist) is an invalid QDate: the date is left empty.
QDate staffSheetDate(const QString& cell);

// "共:{total}人,成功导入:{imported}人!"
QString staffImportCountsMessage(int total, int imported);

struct StaffImportResult {
    bool opened = true;      // false: the file could not be read; nothing was imported
    QString openFailure;     // then why: "打开失败！" and, where it helps, the reason
    bool cancelled = false;  // stopped by the user (total is 0 when reading was stopped)
    int total = 0;           // sheet rows below the heading row
    int imported = 0;
    int skippedIncomplete = 0;  // no staff number or no name
    int skippedTaken = 0;       // staff number already used (by anyone, or by an earlier row)
    int refused = 0;            // rows the database refused; the others went in regardless
    QString firstRefusal;       // the engine's text for the first refused row, for logs and tests
    // The engine's text when something other than a row stopped the import (the numbers in
    // use could not be read, the connection broke); the rows committed before stay.
    QString error;
    // The rows skipped (number missing or taken, name missing, refused by the database) and
    // the rows imported without an unreadable date, each with its reason. Rows with nothing
    // in them are not listed.
    ImportReport report{{QStringLiteral("员工编号"), QStringLiteral("姓名")}};

    // openFailure when the file could not be read, else the counts message.
    QString message() const;
};

// Rows per transaction of the import.
inline constexpr int kStaffImportChunk = 1000;

// Adds the employees of a read sheet. Row 1 holds headings. A row is skipped when its staff
// number or name (trimmed) is empty, or when the number is already used, letter case and
// blanks aside, by any employee or by an earlier row of the sheet. Each new employee is
// suspended (E_State 1, 待岗: unit and post a single blank, no placement, login or rights)
// until he is put on a post; texts are trimmed, a date that cannot be read is left empty.
// Rows go in `chunk` rows per transaction; a row the database refuses is left out and the
// rest of its chunk goes in without it. Stopping through `progress` keeps the rows imported
// so far.
// Each transaction that adds employees writes an audit row naming `source` (the file).
StaffImportResult importStaffGrid(db::Database& db, const SheetGrid& grid,
                                  const StaffProgress& progress = {},
                                  int chunk = kStaffImportChunk, const QString& source = {});
// Reads the workbook at `path` (.xlsx, .xls, .txt, .csv), telling `reading` how far it has
// got, and imports it as above. A file that cannot be read, or whose reading is stopped,
// changes nothing.
StaffImportResult ImportStaff(db::Database& db, const QString& path,
                              const StaffProgress& progress = {}, const ReadProgress& reading = {});

}  // namespace zelta::exchange
