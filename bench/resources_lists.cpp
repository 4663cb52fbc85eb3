// The scoped KPI list and the KPI import at organization scale (10,000 employees in 500
// units), each beside its floor:
//   - ListScoped for one class holding 5,000 KPIs (500 public, the rest private, created by
//     employees all over the organization), for a user of data scope 1, 2 and 3; the floor is
//     the same statement run by a bare prepared QSqlQuery, reading every column of every row;
//   - importing a sheet of 2,000 KPIs with 5 scale descriptions each; the floor writes the
//     same rows with bare prepared inserts in one transaction.
//
//   bench_resources_lists [--benchmark_filter=Scoped]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "db/Database.h"
#include "setup/OrgGenerator.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "exchange/KpiExchange.h"
#include "org/PathTree.h"
#include "resources/KpiLibrary.h"
#include "resources/ScopedList.h"

using namespace zelta;

namespace {

// Password handed to createSqlite for the benchmark's database file.
const QString kPassword = QStringLiteral("bench");

// Everything the four benchmarks share. dir keeps the SQLite file alive as long as the connection.
// cls is the KPI class that every list and import targets. user is the employee whose data scope
// the lists apply.
struct Org {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
    org::TreeNode cls;
    qint64 user = 0;
};

// Builds the organization on the first call and returns the same one afterwards, so setup falls
// outside every timed loop.
Org& organization() {
    static std::unique_ptr<Org> o = [] {
        auto p = std::make_unique<Org>();
        p->db = db::Database::createSqlite(p->dir.filePath(QStringLiteral("res.db")), kPassword);
        db::schema::create(*p->db);
        db::inTransaction(
            *p->db, [&] { setup::shipped::fillInitialRows(*p->db, QStringLiteral("基准公司")); });
        p->org = setup::generateOrganization(*p->db);
        // The new class is added as a child of the tree's root, so it starts empty and holds only
        // the rows inserted below.
        const org::TreeNode root = *org::LoadTree(*p->db, org::TreeKind::KpiClassA).root;
        p->cls = *org::AddTreeNode(*p->db, org::TreeKind::KpiClassA, root, org::Placing::Child,
                                   QStringLiteral("通用"))
                      .node;
        // A fixed seed picks the same creators on every run, so the row count for each scope stays
        // comparable between runs.
        std::mt19937 rng(7);
        db::inTransaction(*p->db, [&] {
            auto ins = p->db->prepare(QStringLiteral(
                "insert into ExamContent(EC_Name,EC_Memo,EC_IfPub,E_ID,ST_ID) values (?,?,?,?,?)"));
            for (int i = 0; i < 5000; ++i) {
                // rng() % size spreads creators over all employees; with 10,000 employees any
                // index from 0 to 9,999 can come up.
                const qint64 creator = p->org.employeeIds[rng() % p->org.employeeIds.size()];
                ins.execute({QStringLiteral("指标%1").arg(i), QStringLiteral("描述%1").arg(i),
                             i % 10 == 0 ? 1 : 0, creator, p->cls.id});
            }
        });
        // The middle entry, for example index 5,000 of 10,000, is the user whose scope filters the
        // lists.
        p->user = p->org.employeeIds[p->org.employeeIds.size() / 2];
        return p;
    }();
    return *o;
}

void ScopedList(benchmark::State& state) {
    Org& o = organization();
    // The argument is the data scope, 1, 2 or 3, as registered below.
    const int scope = static_cast<int>(state.range(0));
    size_t rows = 0;
    for (auto _ : state) {
        const db::Rows r = resources::ListScoped(*o.db, resources::ScopedInstance::KpiClassA,
                                                 o.cls.id, o.user, scope);
        // Each iteration lists the same rows, so the last count stands for all of them.
        rows = r.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void ScopedListFloor(benchmark::State& state) {
    Org& o = organization();
    const int scope = static_cast<int>(state.range(0));
    // The user's placement gives the unit that the scope-2 filter compares against.
    const auto placement = org::readPlacement(*o.db, o.user);
    const org::OwnUnit unit = org::FindOwnUnit(placement->es);
    QString sql;
    QVariantList params;
    if (scope == 3) {
        // Scope 3 takes every row of the class, public or not, which is all 5,000 here.
        sql = QStringLiteral("select * from ExamContent where ST_ID=? order by EC_ID");
        params = {o.cls.id};
    } else if (scope == 2) {
        // Scope 2 takes public rows plus those whose creator sits under the user's unit. The
        // column is chosen by the unit's level, so level 2 reads ES_2.
        sql = QStringLiteral(
                  "select * from ExamContent where ST_ID=? and (EC_IfPub=1 or E_ID in (select E_ID "
                  "from "
                  "EmpSys where ES_%1=?)) order by EC_ID")
                  .arg(unit.level);
        params = {o.cls.id, unit.id};
    } else {
        // Scope 1 takes public rows plus the user's own.
        sql = QStringLiteral(
            "select * from ExamContent where ST_ID=? and (EC_IfPub=1 or E_ID=?) order by EC_ID");
        params = {o.cls.id, o.user};
    }
    size_t rows = 0;
    for (auto _ : state) {
        // The query is built and prepared inside the loop, so preparation is timed as well as
        // reading.
        QSqlQuery q(o.db->qt());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
        q.exec();
        rows = 0;
        // Every column of every row is read, so the floor pays for all the values the scoped list
        // could return.
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

exchange::SheetGrid importSheet() {
    exchange::SheetGrid g;
    g.setCell(1, 1, QStringLiteral("指标名称"));
    // Rows 2 to 2001 under the single heading give 2,000 KPIs. Columns 3 to 7 carry scales
    // labelled 1 to 5.
    for (int r = 2; r <= 2001; ++r) {
        g.setCell(r, 1, QStringLiteral("导入指标%1").arg(r));
        g.setCell(r, 2, QStringLiteral("导入指标%1的描述").arg(r));
        for (int c = 3; c <= 7; ++c) g.setCell(r, c, QStringLiteral("标度%1").arg(c - 2));
    }
    return g;
}

void KpiImport(benchmark::State& state) {
    Org& o = organization();
    const exchange::SheetGrid grid = importSheet();
    for (auto _ : state) {
        // Every import goes into the same class. A failed result stops the benchmark with its
        // message.
        const auto r = exchange::importKpiGrid(*o.db, grid, org::TreeKind::KpiClassA, o.cls, std::nullopt);
        if (!r.ok) state.SkipWithError(r.message.toUtf8().constData());
    }
}

void KpiImportFloor(benchmark::State& state) {
    Org& o = organization();
    const exchange::SheetGrid grid = importSheet();
    for (auto _ : state) {
        QSqlDatabase d = o.db->qt();
        // One transaction covers all 2,000 KPIs and their 10,000 scale rows and is committed once
        // per iteration.
        d.transaction();
        QSqlQuery kpi(d), scale(d);
        kpi.prepare(QStringLiteral(
            "insert into ExamContent(ST_ID,EC_Name,EC_Memo) values (?,?,?) returning EC_ID"));
        scale.prepare(QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name) values (?,?)"));
        for (int r = 2; r <= grid.rowCount(); ++r) {
            kpi.bindValue(0, o.cls.id);
            kpi.bindValue(1, grid.cell(r, 1));
            kpi.bindValue(2, grid.cell(r, 2));
            // The returning clause hands back the new EC_ID, read through next() and value(0), so
            // the scale rows can point at it.
            kpi.exec();
            kpi.next();
            const qint64 id = kpi.value(0).toLongLong();
            // finish() releases the returned row before the same prepared query runs again.
            kpi.finish();
            // Scales are written up to the first empty cell to the right. importSheet fills
            // columns 3 to 7, so each KPI gets five.
            for (int c = 3; !grid.cell(r, c).isEmpty(); ++c) {
                scale.bindValue(0, id);
                scale.bindValue(1, grid.cell(r, c));
                scale.exec();
            }
        }
        d.commit();
    }
}

}  // namespace

// Each list benchmark runs once per data scope.
BENCHMARK(ScopedList)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedListFloor)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
// Only three iterations, since each import adds 2,000 KPIs to the class.
BENCHMARK(KpiImport)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(KpiImportFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt loads SQL driver plugins only once the application object exists, so it is created before
    // any benchmark opens the database.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
