// Staff import and export at organization scale (10,000 employees in 500 units), each beside
// its floor:
//   - import: 10,000 new sheet rows (21 columns) into a register that already holds 10,000
//     employees, in chunks of 500 and of 1,000 rows (the import's own) per transaction, and in
//     one transaction; the floor is the very same rows inserted by one bare prepared QSqlQuery
//     in one transaction, values bound as they stand in the sheet (no trimming, no date
//     reading, no duplicate check).
//   - export: the 10,000 employees written to an .xlsx; the floor is reading the same rows and
//     columns by one bare prepared select in one transaction. A second floor writes the same
//     cells with libxlsxwriter directly, so the export can be set beside read + write.
//
//   bench_staff_exchange [--benchmark_filter=Import]
//   ZELTA_BENCH_PG="host=127.0.0.1 port=5432 dbname=postgres user=zelta" bench_staff_exchange
//     (PostgreSQL: a database zelta_bench_staff is created, and dropped again, on that server)
//
// The closing lines give the ratios.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "db/Database.h"
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "exchange/SheetReader.h"
#include "exchange/StaffExchange.h"

using namespace zelta;

namespace {

// The number of new employees in the import sheet. Every import's result and the
// single-transaction chunk size are checked against it.
constexpr int kRows = 10000;
const QString kPassword = QStringLiteral("bench");
// Created on the PostgreSQL server named by ZELTA_BENCH_PG and dropped again by Bench's
// destructor.
const QString kPgBenchDb = QStringLiteral("zelta_bench_staff");

// Empty when ZELTA_BENCH_PG is unset, which selects SQLite in a temporary directory instead.
QString pgServer() {
    return qEnvironmentVariable("ZELTA_BENCH_PG");
}

// Points a libpq connection string at another database. "host=h dbname=postgres user=z" becomes
// "host=h dbname=zelta_bench_staff user=z", and a string without dbname gets one appended.
QString withDbName(QString connInfo, const QString& dbname) {
    static const QRegularExpression re(QStringLiteral("dbname=\\S+"));
    if (connInfo.contains(re)) return connInfo.replace(re, QStringLiteral("dbname=") + dbname);
    return connInfo + QStringLiteral(" dbname=") + dbname;
}

// Setup shared by every benchmark, built once by bench() and deleted at the end of main.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::vector<qint64> ids;    // the organization's employees, in E_ID order
    exchange::SheetGrid sheet;  // 10,000 new employees under the headings
    QString workbook;           // the same sheet as an .xlsx

    // The connection is released first because PostgreSQL refuses to drop a database that still
    // has a session open. A failed drop is swallowed so the destructor never throws.
    ~Bench() {
        db.reset();
        if (!pgServer().isEmpty()) {
            try {
                auto admin = db::Database::openPostgres(pgServer(), kPassword);
                admin->exec(QStringLiteral("drop database if exists %1").arg(kPgBenchDb));
            } catch (const db::DbError&) {
            }
        }
    }
};

// Builds the heading row from staffSheetHeadings and 10,000 rows of 21 text cells below it. For i
// = 1 the row gets number X00001, birth date 1965-02-07, identity number 3301196502070001, phone
// 0571-80000001 and mobile 13900000001.
exchange::SheetGrid importSheet() {
    exchange::SheetGrid g;
    const QStringList headings = exchange::staffSheetHeadings();
    for (int c = 1; c <= headings.size(); ++c) g.setCell(1, c, headings[c - 1]);
    const QStringList edu = {"本科", "大专", "硕士", "高中"};
    const QStringList places = {"浙江", "江苏", "四川", "湖南", "山东"};
    for (int i = 0; i < kRows; ++i) {
        const int r = i + 2;
        // (i * 37) % 12000 keeps birth dates within 12,000 days of 1965-01-01 while neighbouring
        // rows still differ.
        const QDate birth = QDate(1965, 1, 1).addDays((i * 37) % 12000);
        // Cells follow the sheet's column order. Every number starts with X, which is how
        // removeImported finds the imported rows.
        const QStringList cells = {
            QStringLiteral("X%1").arg(i, 5, 10, QLatin1Char('0')),
            QStringLiteral("导入员工%1").arg(i),
            i % 2 ? QStringLiteral("女") : QStringLiteral("男"),
            birth.toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("身份证"),
            QStringLiteral("3301%1%2")
                .arg(birth.toString(QStringLiteral("yyyyMMdd")))
                .arg(i % 10000, 4, 10, QLatin1Char('0')),
            QStringLiteral("群众"),
            QStringLiteral("汉族"),
            edu[i % edu.size()],
            places[i % places.size()],
            places[(i + 2) % places.size()] + QStringLiteral("省会"),
            QDate(2000, 1, 1).addDays((i * 13) % 8000).toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("0571-8%1").arg(i, 7, 10, QLatin1Char('0')),
            QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("user%1@example.com").arg(i),
            i % 3 ? QStringLiteral("已婚") : QStringLiteral("未婚"),
            QStringLiteral("良好"),
            QStringLiteral("O"),
            QString::number(155 + i % 40),
            QStringLiteral("熟练"),
            QStringLiteral("英语四级"),
        };
        for (int c = 1; c <= cells.size(); ++c) g.setCell(r, c, cells[c - 1]);
    }
    return g;
}

// Built on the first call and held by a raw pointer. It is deleted at the end of main, so its
// teardown runs while the application object still exists.
Bench& bench() {
    static Bench* b = [] {
        auto* d = new Bench;
        if (pgServer().isEmpty()) {
            d->db =
                db::Database::createSqlite(d->dir.filePath(QStringLiteral("staff.db")), kPassword);
        } else {
            {
                auto admin = db::Database::openPostgres(pgServer(), kPassword);
                admin->exec(QStringLiteral("drop database if exists %1").arg(kPgBenchDb));
                admin->exec(QStringLiteral("create database %1").arg(kPgBenchDb));
            }
            d->db = db::Database::openPostgres(withDbName(pgServer(), kPgBenchDb), kPassword);
        }
        db::schema::create(*d->db);
        db::inTransaction(
            *d->db, [&] { setup::shipped::fillInitialRows(*d->db, QStringLiteral("基准公司")); });
        setup::generateOrganization(*d->db);
        // Ids are gathered before any import runs, so they name exactly the generated employees
        // that the export benchmarks write and check against.
        for (const db::Row& r :
             d->db->select(QStringLiteral("select E_ID from Employee order by E_ID")))
            d->ids.push_back(r.id(QStringLiteral("E_ID")));
        d->sheet = importSheet();
        // The same cells are saved as import.xlsx for BM_ReadWorkbook. A failed save throws, since
        // that benchmark would then have nothing to read.
        exchange::SheetBuilder wb;
        for (int r = 1; r <= d->sheet.rowCount(); ++r)
            for (int c = 1; c <= d->sheet.columnCount(); ++c) wb.setText(r, c, d->sheet.cell(r, c));
        d->workbook = d->dir.filePath(QStringLiteral("import.xlsx"));
        if (!wb.save(d->workbook).ok())
            throw std::runtime_error("cannot write the import workbook");
        return d;
    }();
    return *b;
}

// Invariants are checked only once, after the first import, and main prints the result after all
// benchmarks end.
bool g_checkedAfterImport = false;
QStringList g_faultsAfterImport;

// Deletes the rows whose number starts with X, which are the imported ones, and leaves the
// generated organization as it was.
void removeImported(db::Database& db) {
    db.exec(QStringLiteral("delete from Employee where E_Num like 'X%'"));
}

// With columns a and b this gives "insert into Employee(a,b,E_State,E_Admin,E_Dpt,E_Post) values
// (?,?,1,0,?,?)". The sheet's columns become placeholders, state and admin are fixed, and
// department and post are bound for each row.
QString insertSql() {
    QStringList columns, marks;
    for (const auto& c : exchange::staffSheetColumns()) {
        columns << c.column;
        marks << QStringLiteral("?");
    }
    return QStringLiteral(
               "insert into Employee(%1,E_State,E_Admin,E_Dpt,E_Post) values (%2,1,0,?,?)")
        .arg(columns.join(','), marks.join(','));
}

// Turns a failed prepare or exec into an exception that carries the driver's error text.
void must(bool ok, const QSqlQuery& q) {
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString());
}

void BM_Import(benchmark::State& state) {
    Bench& b = bench();
    // Rows per transaction: 500, the import's own chunk, or kRows for a single transaction holding
    // everything.
    const int chunk = static_cast<int>(state.range(0));
    // Clears rows left by an earlier run, so the first timed import meets only the generated
    // register.
    removeImported(*b.db);
    for (auto _ : state) {
        const auto out = exchange::importStaffGrid(*b.db, b.sheet, {}, chunk);
        // Checking and deleting run with the clock stopped, so each timed span covers only the
        // import.
        state.PauseTiming();
        if (out.imported != kRows) state.SkipWithError("not every row imported");
        if (!g_checkedAfterImport) {
            // With the 10,000 imported employees in place, nothing is out of order.
            g_checkedAfterImport = true;
            // The check runs while the 10,000 imported employees are still in place.
            g_faultsAfterImport = setup::invariants::check(*b.db);
        }
        removeImported(*b.db);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

// The same rows by one bare prepared insert in one transaction.
void BM_Import_Floor(benchmark::State& state) {
    Bench& b = bench();
    const QString sql = insertSql();
    const int width = static_cast<int>(exchange::staffSheetColumns().size());
    removeImported(*b.db);
    for (auto _ : state) {
        QSqlDatabase qdb = b.db->qt();
        qdb.transaction();
        QSqlQuery q(qdb);
        must(q.prepare(sql), q);
        for (int r = 2; r <= b.sheet.rowCount(); ++r) {
            // Sheet cells count from 1 and placeholders from 0, so column c + 1 is bound at
            // position c.
            for (int c = 0; c < width; ++c) q.bindValue(c, b.sheet.cell(r, c + 1));
            // The two trailing placeholders, department and post, get a single space in every row.
            q.bindValue(width, QStringLiteral(" "));
            q.bindValue(width + 1, QStringLiteral(" "));
            must(q.exec(), q);
        }
        // One commit covers all 10,000 rows. The deletion afterwards is kept out of the timing.
        qdb.commit();
        state.PauseTiming();
        removeImported(*b.db);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

// Reading the 10,000-row workbook into cells: the step before the import, for scale.
void BM_ReadWorkbook(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        const auto read = exchange::SheetReader::read(b.workbook);
        // rowCount must be kRows + 1 because the heading row is included.
        if (!read.ok || read.grid.rowCount() != kRows + 1) state.SkipWithError("workbook not read");
    }
}

void BM_Export(benchmark::State& state) {
    Bench& b = bench();
    const QString path = b.dir.filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        // Writes to the same path on every iteration. A failed export, or a row count different
        // from the ids, stops the benchmark.
        const auto out = exchange::ExportStaff(*b.db, b.ids, path);
        if (!out.ok() || out.rows != static_cast<int>(b.ids.size()))
            state.SkipWithError("export failed");
    }
    state.counters["rows"] = static_cast<double>(b.ids.size());
}

void BM_ExportBuildOnly(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) {
        // Builds the sheet in memory without writing a file, which separates that cost from the
        // write.
        const auto sheet = exchange::buildStaffSheet(*b.db, b.ids);
        benchmark::DoNotOptimize(sheet->rowCount());
    }
}

// The same rows and columns by one bare prepared select in one transaction.
void BM_Export_ReadFloor(benchmark::State& state) {
    Bench& b = bench();
    QStringList columns;
    for (const auto& c : exchange::staffSheetColumns()) columns << c.column;
    // Binding 0 to E_ID>=? matches every employee, the same rows the export reads.
    const QString sql = QStringLiteral("select %1 from Employee where E_ID>=? order by E_ID")
                            .arg(columns.join(','));
    const int width = columns.size();
    for (auto _ : state) {
        QSqlDatabase qdb = b.db->qt();
        qdb.transaction();
        QSqlQuery q(qdb);
        q.setForwardOnly(true);
        must(q.prepare(sql), q);
        q.bindValue(0, 0);
        must(q.exec(), q);
        int rows = 0;
        while (q.next()) {
            // Each value is also turned into a string, not just fetched.
            for (int c = 0; c < width; ++c) benchmark::DoNotOptimize(q.value(c).toString());
            ++rows;
        }
        qdb.commit();
        // Each import deletes its rows afterwards, so the count should equal the ids gathered at
        // setup; otherwise the benchmark is stopped.
        if (rows != static_cast<int>(b.ids.size())) state.SkipWithError("rows missing");
    }
}

// The same cells (headings, and 10,000 rows of text cells in the text format, blanks included)
// written by libxlsxwriter directly.
void BM_Export_WriteFloor(benchmark::State& state) {
    Bench& b = bench();
    // The export's own cells, read once.
    const auto sheet = exchange::buildStaffSheet(*b.db, b.ids);
    std::vector<std::vector<QByteArray>> cells;
    for (int r = 1; r <= sheet->rowCount(); ++r) {
        std::vector<QByteArray> line;
        // Only columns 1 to 21 are taken, the width of the staff sheet.
        for (int c = 1; c <= 21; ++c) line.push_back(sheet->displayText(r, c).toUtf8());
        cells.push_back(std::move(line));
    }
    const QByteArray path = b.dir.filePath(QStringLiteral("floor.xlsx")).toUtf8();
    for (auto _ : state) {
        lxw_workbook* wb = workbook_new(path.constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "员工资料");
        lxw_format* textFormat = workbook_add_format(wb);
        format_set_num_format(textFormat, "@");
        for (size_t r = 0; r < cells.size(); ++r) {
            for (size_t c = 0; c < cells[r].size(); ++c) {
                // libxlsxwriter counts rows and columns from 0, matching the vector indices
                // directly.
                const auto row = static_cast<lxw_row_t>(r);
                const auto column = static_cast<lxw_col_t>(c);
                // Row 0 is the heading and is written without a format. Every other row uses "@",
                // the spreadsheet text number format.
                lxw_format* format = r ? textFormat : nullptr;
                // Empty cells become formatted blanks in data rows and are skipped in the heading
                // row.
                if (!cells[r][c].isEmpty())
                    worksheet_write_string(ws, row, column, cells[r][c].constData(), format);
                else if (format)
                    worksheet_write_blank(ws, row, column,
                                          format);  // blank text cells keep the format
            }
        }
        // workbook_close writes the file and frees the workbook, so it runs once per iteration.
        // Any error stops the benchmark.
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
    }
}

// Chunk sizes of 500, the import's own chunk and kRows, five iterations each.
BENCHMARK(BM_Import)
    ->Arg(500)
    ->Arg(exchange::kStaffImportChunk)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Import_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportBuildOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export_ReadFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export_WriteFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the usual console table and adds the ratios against the floors once all benchmarks have
// run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Returns the time of the first name, in map order, that starts with prefix, or 0 if that
        // benchmark was filtered out. A trailing slash keeps "BM_Import/500/" from matching
        // "BM_Import/5000/" and keeps "BM_Export/" from matching BM_ExportBuildOnly.
        auto at = [&](const std::string& prefix) {
            for (const auto& [name, ms] : ms_)
                if (name.rfind(prefix, 0) == 0) return ms;
            return 0.0;
        };
        const double chunked = at("BM_Import/" + std::to_string(exchange::kStaffImportChunk) + "/");
        const double single = at("BM_Import/" + std::to_string(kRows) + "/");
        const double floor = at("BM_Import_Floor");
        // Each ratio is printed only when both of its benchmarks ran and timed above zero.
        if (chunked > 0 && floor > 0)
            std::printf("import (%d rows per transaction) / floor = %.2f (must stay under 3)\n",
                        exchange::kStaffImportChunk, chunked / floor);
        if (single > 0 && floor > 0)
            std::printf("import (one transaction) / floor = %.2f\n", single / floor);
        const double exported = at("BM_Export/"), build = at("BM_ExportBuildOnly"),
                     read = at("BM_Export_ReadFloor"), write = at("BM_Export_WriteFloor");
        // Without an export time no export ratio can be formed, so all of them are skipped.
        if (exported <= 0) return;
        if (read > 0) std::printf("export / read floor = %.2f\n", exported / read);
        if (read > 0 && write > 0)
            std::printf("export / (read floor + bare libxlsxwriter write) = %.2f\n",
                        exported / (read + write));
        if (build > 0 && read > 0)
            std::printf("building the sheet / read floor = %.2f\n", build / read);
    }

  private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments the library did not recognize end the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    {
        // Printed after Shutdown, so it follows the benchmark table and the ratios.
        if (g_checkedAfterImport)
            std::printf("invariants after an import: %s\n",
                        g_faultsAfterImport.isEmpty() ? "none violated"
                                                      : qPrintable(g_faultsAfterImport.join('\n')));
    }
    // Runs Bench's destructor, which closes the connection and drops the PostgreSQL database,
    // while the application object still exists.
    delete &bench();
    return 0;
}
