#include "exchange/StaffExchange.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "db/AuditTrail.h"
#include "db/SqlValue.h"
#include "exchange/CellFormat.h"
#include "exchange/CellRange.h"
#include "exchange/SheetReader.h"
#include "org/StaffRegister.h"

namespace zelta::exchange {

namespace {

// Employees read per statement by the export; well below every engine's limit of bound values.
constexpr int kExportReadChunk = 500;

StaffSheetColumn text(const char* heading, const char* column) {
    return {QString::fromUtf8(heading), QString::fromLatin1(column), false, true};
}
StaffSheetColumn date(const char* heading, const char* column) {
    return {QString::fromUtf8(heading), QString::fromLatin1(column), true, false};
}

// Staff numbers that differ only in letter case are the same number (as for the staff form).
QString numberKey(const QString& number) {
    return number.toLower();
}

QStringList sheetColumnNames() {
    QStringList columns;
    for (const StaffSheetColumn& c : staffSheetColumns()) columns << c.column;
    return columns;
}

class StaffImport {
  public:
    StaffImport(db::Database& db, const SheetGrid& grid, const StaffProgress& progress, int chunk,
                const QString& source)
        : m_db(db), m_grid(grid), m_progress(progress), m_chunk(std::max(chunk, 1)), m_source(source) {}

    StaffImportResult run();

  private:
    enum class Verdict { Incomplete, Taken, Ready };
    struct Attempt {
        bool ok = false;
        int last = 0;      // the last row gone through
        int failedAt = 0;  // the row whose insert failed; 0 when the commit failed
    };

    void importRows();
    void readTakenNumbers();
    // Decides about sheet row `r`; for a row to import fills `record` and `key`. `note` is
    // what the report says about the row (why it is skipped, or what was left out of it);
    // empty for a row that goes in whole and for a row with nothing in it.
    Verdict examine(int r, const QHash<QString, int>& pending, org::EmployeeRecord& record,
                    QString& key, QString& note) const;
    void count(int r, Verdict verdict, const QString& note, StaffImportResult& into) const;
    bool reportProgress(int row);
    // Rows first..end in one transaction; counted only when committed.
    Attempt inOneTransaction(int first, int end);
    // Rows first..last each in a transaction of its own; a row the database refuses is counted
    // as refused and left out.
    void oneByOne(int first, int last);
    // The audit row of the employees a transaction adds, written in it.
    void recordImported(int first, int last, int imported, int skipped);

    db::Database& m_db;
    const SheetGrid& m_grid;
    const StaffProgress& m_progress;
    const int m_chunk;
    const QString m_source;  // the file's name, for the audit trail
    StaffImportResult m_result;
    QSet<QString> m_taken;            // numbers in use, as read in the current transaction
    QHash<QString, int> m_sheetRows;  // numbers imported from the sheet, by their row
    std::optional<org::EmployeeInserter> m_inserter;
};

StaffImportResult StaffImport::run() {
    m_result.total = std::max(0, m_grid.rowCount() - 1);
    if (m_result.total == 0) return m_result;
    try {
        importRows();
    } catch (const db::DbError& e) {
        // Not a row's fault (the numbers in use could not be read, the connection broke):
        // what was committed stays, the rest is not tried.
        if (m_db.inTransaction()) m_db.rollback();
        m_result.error = e.text();
    }
    return m_result;
}

// Inside a chunk's transaction, under the staff-number lock: the numbers in use now,
// another user's meanwhile included. The sheet's own rows already imported keep their
// "与第N行重复" report.
void StaffImport::readTakenNumbers() {
    org::LockStaffNumbers(m_db);
    m_taken.clear();
    QSqlQuery q = m_db.run(QStringLiteral("select E_Num from Employee order by E_ID"));
    while (q.next()) {
        const QString key = numberKey(q.value(0).toString());
        if (!m_sheetRows.contains(key)) m_taken.insert(key);
    }
}

void StaffImport::importRows() {
    // Read once before the first chunk too: a failure to read ends the import before it begins.
    readTakenNumbers();
    // The register's own insert over the sheet's columns, prepared once for every row: an
    // imported employee is suspended, with a blank unit and post, like one created without a
    // post.
    m_inserter.emplace(m_db, sheetColumnNames());

    if (m_progress && !m_progress(0, m_result.total)) {
        m_result.cancelled = true;
        return;
    }
    const int n = m_grid.rowCount();
    int damaged = 0;  // a row known to make its chunk fail
    int r = 2;
    while (r <= n && !m_result.cancelled) {
        if (r == damaged) {
            oneByOne(r, r);
            ++r;
            continue;
        }
        int end = std::min(n, r + m_chunk - 1);
        if (damaged > r) end = std::min(end, damaged - 1);
        const Attempt a = inOneTransaction(r, end);
        if (a.ok) {
            r = a.last + 1;
        } else if (a.failedAt > 0) {
            // The rows before it go in again as one chunk, the damaged row alone.
            damaged = a.failedAt;
        } else {
            oneByOne(r, a.last);
            r = a.last + 1;
        }
    }
}

StaffImport::Attempt StaffImport::inOneTransaction(int first, int end) {
    Attempt a;
    a.last = first - 1;
    StaffImportResult part;
    QHash<QString, int> pending;
    int current = 0;
    try {
        if (m_db.inTransaction()) m_db.rollback();
        m_db.begin();
        readTakenNumbers();
        for (int i = first; i <= end; ++i) {
            org::EmployeeRecord record;
            QString key;
            QString note;
            const Verdict v = examine(i, pending, record, key, note);
            if (v == Verdict::Ready) {
                current = i;
                m_inserter->insert(record, std::nullopt);
                current = 0;
                pending.insert(key, i);
            }
            count(i, v, note, part);
            a.last = i;
            if (!reportProgress(i)) break;
        }
        recordImported(first, a.last, part.imported, part.skippedIncomplete + part.skippedTaken);
        m_db.commit();
    } catch (const db::DbError&) {
        if (m_db.inTransaction()) m_db.rollback();
        a.failedAt = current;
        if (a.last < first) a.last = first;
        return a;
    }
    a.ok = true;
    m_sheetRows.insert(pending);
    m_result.imported += part.imported;
    m_result.skippedIncomplete += part.skippedIncomplete;
    m_result.skippedTaken += part.skippedTaken;
    m_result.report.append(part.report);
    return a;
}

StaffImport::Verdict StaffImport::examine(int r, const QHash<QString, int>& pending,
                                          org::EmployeeRecord& record, QString& key,
                                          QString& note) const {
    const QString number = m_grid.cell(r, 1).trimmed();
    const QString name = m_grid.cell(r, 2).trimmed();
    const auto& columns = staffSheetColumns();
    // A formula whose saved result could not be read leaves its cell empty; the report says
    // which, rather than a value being guessed.
    const auto headingOf = [&columns](int c) { return columns[c - 1].heading.section(u'(', 0, 0); };
    if (number.isEmpty() || name.isEmpty()) {
        // A row with nothing in it is no mistake worth reporting.
        bool blank = true;
        for (int c = 1; c <= static_cast<int>(columns.size()) && blank; ++c)
            blank = m_grid.cell(r, c).trimmed().isEmpty() && !m_grid.isUnreadable(r, c);
        if (!blank) {
            QStringList unread;
            for (int c : {1, 2})
                if (m_grid.isUnreadable(r, c)) unread << headingOf(c);
            note = !unread.isEmpty()                    ? unreadableFormulaNote(unread)
                   : number.isEmpty() && name.isEmpty() ? QStringLiteral("缺少员工编号和姓名")
                   : number.isEmpty()                   ? QStringLiteral("缺少员工编号")
                                                        : QStringLiteral("缺少姓名");
        }
        return Verdict::Incomplete;
    }
    key = numberKey(number);
    if (m_taken.contains(key)) {
        note = QStringLiteral("员工编号已被使用");
        return Verdict::Taken;
    }
    const int earlier = pending.value(key, m_sheetRows.value(key, 0));
    if (earlier > 0) {
        note = QStringLiteral("员工编号与第%1行重复").arg(earlier);
        return Verdict::Taken;
    }
    QStringList unreadable;
    QStringList unreadFormulas;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const QString cell = m_grid.cell(r, c + 1);
        if (m_grid.isUnreadable(r, c + 1)) unreadFormulas << headingOf(c + 1);
        if (columns[c].isDate) {
            const QDate date = staffSheetDate(cell);
            if (!date.isValid() && !cell.trimmed().isEmpty())
                unreadable << columns[c].heading.section(u'(', 0, 0);
            record.setValue(columns[c].column, date);
        } else {
            record.setValue(columns[c].column, columns[c].trimmed ? cell.trimmed() : cell);
        }
    }
    QStringList notes;
    if (!unreadFormulas.isEmpty()) notes << unreadableFormulaNote(unreadFormulas);
    if (!unreadable.isEmpty()) notes << QStringLiteral("%1无法识别").arg(unreadable.join(u'、'));
    if (!notes.isEmpty()) {
        note = QStringLiteral("已导入；%1，已留空").arg(notes.join(QStringLiteral("，")));
    }
    return Verdict::Ready;
}

void StaffImport::count(int r, Verdict verdict, const QString& note,
                        StaffImportResult& into) const {
    switch (verdict) {
        case Verdict::Incomplete:
            ++into.skippedIncomplete;
            break;
        case Verdict::Taken:
            ++into.skippedTaken;
            break;
        case Verdict::Ready:
            ++into.imported;
            break;
    }
    if (!note.isEmpty())
        into.report.add(r, {m_grid.cell(r, 1).trimmed(), m_grid.cell(r, 2).trimmed()}, note);
}

bool StaffImport::reportProgress(int row) {
    if (m_progress && !m_progress(row - 1, m_result.total)) m_result.cancelled = true;
    return !m_result.cancelled;
}

void StaffImport::recordImported(int first, int last, int imported, int skipped) {
    if (imported == 0) return;
    db::audit::record(m_db, {db::audit::Kind::StaffImported, 0, m_source, {},
                             QStringLiteral("导入%1人（待岗）").arg(imported),
                             QStringLiteral("第%1至%2行，跳过%3行；表中共%4行").arg(first).arg(last).arg(skipped).arg(m_result.total)});
}

void StaffImport::oneByOne(int first, int last) {
    for (int i = first; i <= last; ++i) {
        org::EmployeeRecord record;
        QString key;
        QString note;
        const Verdict v = examine(i, {}, record, key, note);
        if (v != Verdict::Ready) {
            count(i, v, note, m_result);
        } else {
            try {
                if (m_db.inTransaction()) m_db.rollback();
                m_db.begin();
                org::LockStaffNumbers(m_db);
                if (!org::IsStaffNumberFree(m_db, m_grid.cell(i, 1), 0)) {
                    m_db.rollback();
                    count(i, Verdict::Taken, QStringLiteral("员工编号已被使用"), m_result);
                    continue;
                }
                m_inserter->insert(record, std::nullopt);
                recordImported(i, i, 1, 0);
                m_db.commit();
                m_sheetRows.insert(key, i);
                count(i, v, note, m_result);
            } catch (const db::DbError& e) {
                if (m_db.inTransaction()) m_db.rollback();
                ++m_result.refused;
                if (m_result.firstRefusal.isEmpty())
                    m_result.firstRefusal = QStringLiteral("row %1: %2").arg(i).arg(e.text());
                m_result.report.add(i, {m_grid.cell(i, 1).trimmed(), m_grid.cell(i, 2).trimmed()},
                                    QStringLiteral("数据库拒绝了这一行：%1").arg(e.text()));
            }
        }
        if (!reportProgress(i)) return;
    }
}

}  // namespace

const std::vector<StaffSheetColumn>& staffSheetColumns() {
    static const std::vector<StaffSheetColumn> columns = {
        text("员工编号", "E_Num"),
        text("姓名", "E_Name"),
        text("性别", "E_Sex"),
        date("出生日期(如:2005-09-01)", "E_Birthday"),
        text("证件类型", "E_PaperType"),
        text("证件号码", "E_PaperNumber"),
        text("政治面貌", "E_Political"),
        text("民族", "E_Nation"),
        text("学历", "E_EduLevel"),
        text("籍贯", "E_NativePlace"),
        text("户口所在地", "E_HKSZD"),
        date("来公司时间(如:2005-09-01)", "E_ComeTime"),
        text("办公电话", "E_WorkPhone"),
        text("手机", "E_HandSet"),
        text("E-MAIL", "E_Email"),
        text("婚姻状况", "E_MarriageState"),
        text("健康状况", "E_HealthState"),
        text("血型", "E_BloodType"),
        text("身高", "E_Stature"),
        text("计算机能力", "E_ComputerAbility"),
        text("外语能力", "E_LanguageAbility"),
    };
    return columns;
}

QStringList staffSheetHeadings() {
    QStringList headings;
    for (const StaffSheetColumn& c : staffSheetColumns()) headings << c.heading;
    return headings;
}

QString staffSheetName() {
    return QStringLiteral("员工资料");
}

std::optional<SheetBuilder> buildStaffSheet(db::Database& db, const std::vector<qint64>& ids,
                                            const StaffProgress& progress) {
    const auto& columns = staffSheetColumns();
    const int width = static_cast<int>(columns.size());
    SheetBuilder sheet;
    sheet.setSheetName(staffSheetName());
    for (int c = 0; c < width; ++c) sheet.setText(1, c + 1, columns[c].heading);

    const int total = static_cast<int>(ids.size());
    if (progress && !progress(0, total)) return std::nullopt;
    const QString select =
        QStringLiteral("select E_ID,%1 from Employee where E_ID in (%2) order by E_ID");
    int row = 2;
    int done = 0;
    for (int first = 0; first < total; first += kExportReadChunk) {
        const int count = std::min(kExportReadChunk, total - first);
        QStringList marks;
        db::Params params;
        for (int i = 0; i < count; ++i) {
            marks << QStringLiteral("?");
            params << ids[first + i];
        }
        QHash<qint64, QStringList> values;
        QSqlQuery q = db.run(
            select.arg(sheetColumnNames().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params);
        while (q.next()) {
            QStringList line;
            line.reserve(width);
            for (int c = 0; c < width; ++c) {
                const QVariant v = q.value(c + 1);
                line << (columns[c].isDate ? db::formatDate(db::parseDate(v))
                                           : (v.isNull() ? QString() : v.toString()));
            }
            values.insert(q.value(0).toLongLong(), line);
        }
        for (int i = 0; i < count; ++i) {
            const auto found = values.constFind(ids[first + i]);
            if (found != values.constEnd()) {
                for (int c = 0; c < width; ++c) sheet.setText(row, c + 1, found->at(c));
                ++row;
            }
            ++done;
            if (progress && !progress(done, total)) return std::nullopt;
        }
    }
    // Typed into a text cell, what is written stays as written: 0012, 110101198503070012.
    if (row > 2) sheet.setNumberFormat(CellRange(2, 1, row - 1, width), kTextNumberFormat);
    sheet.fitColumns();
    return sheet;
}

StaffExportResult ExportStaff(db::Database& db, const std::vector<qint64>& ids, const QString& path,
                              const StaffProgress& progress) {
    StaffExportResult result;
    std::optional<SheetBuilder> sheet;
    try {
        sheet = buildStaffSheet(db, ids, progress);
    } catch (const db::DbError& e) {
        result.saved = SaveOutcome::writeFailed(e.text());
        return result;
    }
    if (!sheet) {
        result.cancelled = true;
        return result;
    }
    result.rows = std::max(0, sheet->rowCount() - 1);
    result.saved = sheet->save(path);
    return result;
}

QDate staffSheetDate(const QString& cell) {
    static const QRegularExpression numeric(QStringLiteral(
        R"(^\s*(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:(?:\s+|T)\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?)?\s*$)"));
    static const QRegularExpression chinese(
        QStringLiteral(R"(^\s*(\d{4})\s*年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日\s*$)"));
    if (const auto m = numeric.match(cell); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (const auto m = chinese.match(cell); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

QString staffImportCountsMessage(int total, int imported) {
    return QStringLiteral("共:%1人,成功导入:%2人!").arg(total).arg(imported);
}

QString StaffImportResult::message() const {
    if (opened) return staffImportCountsMessage(total, imported);
    return openFailure.isEmpty() ? openFailedMessage() : openFailure;
}

StaffImportResult importStaffGrid(db::Database& db, const SheetGrid& grid,
                                  const StaffProgress& progress, int chunk, const QString& source) {
    return StaffImport(db, grid, progress, chunk, source).run();
}

StaffImportResult ImportStaff(db::Database& db, const QString& path, const StaffProgress& progress,
                              const ReadProgress& reading) {
    const SheetReadResult read = SheetReader::read(path, reading);
    if (read.cancelled) {
        StaffImportResult stopped;
        stopped.cancelled = true;
        return stopped;
    }
    if (!read.ok) {
        StaffImportResult failed;
        failed.opened = false;
        failed.openFailure = read.message();
        failed.firstRefusal = read.detail;
        return failed;
    }
    return importStaffGrid(db, read.grid, progress, kStaffImportChunk, QFileInfo(path).fileName());
}

}  // namespace zelta::exchange
