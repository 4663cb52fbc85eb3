// Opening the staff list under the root of the 10,000-employee organization, beside the
// floor: the same rows read by one bare prepared QSqlQuery, every row and shown column.
//
//   bench_staff_list
//
// StaffListOpen is what the staff window does when the list opens: the ids of the matching
// employees and the columns of the first screenful. StaffListScrollAll reads every page, as
// a user scrolling to the end would. The counters give the times; the closing lines repeat
// the ratios against the floor and whether the opening stays under a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "db/Database.h"
#include "setup/OrgGenerator.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffListModel.h"
#include "org/StaffListSource.h"

using namespace zelta;

namespace {

constexpr int kScreenRows = 40;  // rows a maximized staff window shows at once

struct Organization {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
};

Organization& organization() {
    static std::unique_ptr<Organization> o = [] {
        auto f = std::make_unique<Organization>();
        f->db = db::Database::createSqlite(f->dir.filePath(QStringLiteral("staff.db")),
                                           QStringLiteral("bench"));
        db::schema::create(*f->db);
        db::inTransaction(
            *f->db, [&] { setup::shipped::fillInitialRows(*f->db, QStringLiteral("基准公司")); });
        f->org = setup::generateOrganization(*f->db, setup::OrgGeneratorParams{});
        return f;
    }();
    return *o;
}

org::StaffListSource rootSource() {
    return org::StaffListSource::ofNode(organization().org.rootId, org::RootNode, 0);
}

// Touches what a view shows: every column of rows [first, first + count).
void readRows(const org::StaffListModel& m, int first, int count) {
    for (int r = first; r < first + count && r < m.rowCount(); ++r)
        for (int c = 0; c < org::StaffListModel::ColumnCount; ++c)
            benchmark::DoNotOptimize(m.data(m.index(r, c)));
}

double g_openMs = 0, g_floorMs = 0, g_scrollMs = 0;

void BM_StaffListOpen(benchmark::State& state) {
    Organization& o = organization();
    org::StaffListModel model(*o.db);
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!model.open(rootSource())) {
            state.SkipWithError("the list did not open");
            return;
        }
        readRows(model, 0, kScreenRows);
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    state.counters["rows"] = model.rowCount();
    state.counters["open_ms"] = total / n;
    g_openMs = total / n;
}
BENCHMARK(BM_StaffListOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StaffListScrollAll(benchmark::State& state) {
    Organization& o = organization();
    org::StaffListModel model(*o.db);
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model.open(rootSource());
        readRows(model, 0, model.rowCount());
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    state.counters["rows"] = model.rowCount();
    g_scrollMs = total / n;
}
BENCHMARK(BM_StaffListScrollAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: the same rows and columns, one prepared statement, nothing of ours.
void BM_StaffListFloor(benchmark::State& state) {
    Organization& o = organization();
    QSqlQuery q(o.db->qt());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "select E_ID,E_State,E_Name,E_Num,E_Admin,E_Dpt,E_Post,E_Sex,E_WorkPhone,E_Email "
            "from Employee where E_State=0 and E_ID in (select E_ID from EmpSys where ES_0=?) "
            "order by E_ID"))) {
        state.SkipWithError(q.lastError().text().toStdString().c_str());
        return;
    }
    double total = 0;
    std::int64_t n = 0, rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        q.bindValue(0, o.org.rootId);
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < 10; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    state.counters["rows"] = rows;
    g_floorMs = total / n;
}
BENCHMARK(BM_StaffListFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_floorMs > 0 && g_openMs > 0)
        std::printf("open %.1f ms / floor %.1f ms = %.2f; open under a second: %s\n", g_openMs,
                    g_floorMs, g_openMs / g_floorMs, g_openMs < 1000 ? "yes" : "NO");
    if (g_floorMs > 0 && g_scrollMs > 0)
        std::printf("scrolled to the end %.1f ms / floor %.1f ms = %.2f\n", g_scrollMs, g_floorMs,
                    g_scrollMs / g_floorMs);
    return 0;
}
