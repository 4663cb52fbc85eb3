// One table design applied to 1,000 employees of a generated organization (10,000 employees
// in 500 units): a table of 20 items whose KPIs have 3 scale descriptions each, saved for the
// first employee and copied to the other 999 with their items, scale descriptions and weight
// totals, in one transaction. The floor writes the same rows (1,000 tables, 20,000 items,
// 60,000 scale descriptions, 1,000 object updates) with bare prepared statements in one
// transaction.
//
//   bench_design [--benchmark_filter=Apply]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "appraisal/TableDesign.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "setup/OrgGenerator.h"

using namespace zelta;

namespace {

// Shared by the database and every SaveTable call.
const QString kPassword = QStringLiteral("bench");
// Only this many objects become copy targets.
constexpr int kEmployees = 1000;
constexpr int kItems = 20;
// Scale descriptions per KPI, seeded here and written again by the floor with the same names and
// values.
constexpr int kScales = 3;

// targets holds the first kEmployees objects (object id, employee id, display name). emId is the
// template, and kpis lists its items in insertion order.
struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::vector<appraisal::CopyTarget> targets;
    qint64 emId = 0;
    std::vector<std::pair<qint64, QString>> kpis;  // id, name
};

// Builds once on the first call and reuses the result. Every generated employee gets an object in
// one started project, but only the first kEmployees become targets. Then it creates a public
// template of kItems KPIs, each with kScales scale descriptions.
Scene& scene() {
    static std::unique_ptr<Scene> s = [] {
        auto p = std::make_unique<Scene>();
        p->db = db::Database::createSqlite(p->dir.filePath(QStringLiteral("design.db")), kPassword);
        db::schema::create(*p->db);
        db::inTransaction(
            *p->db, [&] { setup::shipped::fillInitialRows(*p->db, QStringLiteral("基准公司")); });
        const setup::GeneratedOrg org = setup::generateOrganization(*p->db);
        db::Database& d = *p->db;
        db::inTransaction(d, [&] {
            const qint64 project = d.insertReturning(
                QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,"
                               "EIF_NowFlag,EIF_IfOld,EIF_IsDel) values ('基准',?,?,1,0,0)"),
                {QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")},
                QStringLiteral("EIF_ID"));
            auto obj =
                d.prepare(QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values "
                                         "(?,1,?) returning EO_ID"));
            for (qint64 e : org.employeeIds) {
                const qint64 eo = obj.executeReturningId({project, e});
                // Objects past the first kEmployees are created but never targeted.
                if (static_cast<int>(p->targets.size()) < kEmployees)
                    p->targets.push_back({eo, e, QStringLiteral("员工%1").arg(e)});
            }
            p->emId = d.insertReturning(
                QStringLiteral("insert into ExamModel(EM_Name,EM_IfPub,EM_Total) values "
                               "('基准模板',1,100)"),
                {}, QStringLiteral("EM_ID"));
            for (int i = 0; i < kItems; ++i) {
                const QString name = QStringLiteral("基准指标%1").arg(i);
                const qint64 k = d.insertReturning(
                    QStringLiteral("insert into ExamContent(EC_Name,EC_IfPub) values (?,1)"),
                    {name}, QStringLiteral("EC_ID"));
                // Scale n of each KPI is named "<KPI> 的第n档" with value n, the same text and value
                // the floor writes.
                for (int s = 0; s < kScales; ++s)
                    d.exec(QStringLiteral(
                               "insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (?,?,?)"),
                           {k, QStringLiteral("%1 的第%2档").arg(name).arg(s + 1), s + 1});
                // Each of the 20 items is worth 5 points, adding up to the template's EM_Total of
                // 100.
                d.exec(QStringLiteral("insert into ExamModelData(EM_ID,EC_ID,EMD_ExamContent,"
                                      "EMD_Point) values (?,?,?,5)"),
                       {p->emId, k, name});
                p->kpis.push_back({k, name});
            }
        });
        return p;
    }();
    return *s;
}

// Returns the database to the state before any design. It deletes scale descriptions, items, then
// tables, and resets the object flags the floor sets. This lets every iteration write the same
// rows into empty tables.
void clearDesign(db::Database& d) {
    db::inTransaction(d, [&] {
        d.exec(QStringLiteral("delete from ExamDataConsult"));
        d.exec(QStringLiteral("delete from ExamData"));
        d.exec(QStringLiteral("delete from ExamTable"));
        d.exec(QStringLiteral("update ExamObject set EO_NowPower=0,EO_BeginFlag=0"));
    });
}

void ApplyToEmployees(benchmark::State& state) {
    // The first call builds the scene here, before the timing loop starts, so setup is never
    // timed.
    Scene& s = scene();
    for (auto _ : state) {
        // Clearing and building the table from the template are paused, so only SaveTable is
        // timed.
        state.PauseTiming();
        clearDesign(*s.db);
        // The table is built for the first target. The whole target list, that target included,
        // goes to SaveTable.
        appraisal::DesignTable table = appraisal::NewTable(s.targets.front().eoId);
        table.acceptMan = s.targets.front().eId;
        table.acceptName = s.targets.front().name;
        table.name = QStringLiteral("基准考核表");
        table.power = 100;
        table.adminMan = 1;
        table.adminName = QStringLiteral("主考");
        appraisal::DesignItemList items;
        appraisal::ApplyTemplate(*s.db, table, items, {s.emId, QStringLiteral("基准模板"), 100});
        state.ResumeTiming();
        const auto r = appraisal::SaveTable(*s.db, table, items, s.targets);
        // A failed save marks the benchmark as errored with the library's message.
        if (!r.ok) state.SkipWithError(r.message.toStdString().c_str());
    }
    state.counters["tables"] = kEmployees;
}

// Writes the rows in one transaction opened with begin() and closed with commit(). The four
// statements are prepared inside the timed region, once per iteration.
void ApplyToEmployeesFloor(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        clearDesign(*s.db);
        state.ResumeTiming();
        db::Database& d = *s.db;
        d.begin();
        QSqlQuery table(d.qt()), item(d.qt()), scale(d.qt()), object(d.qt());
        table.prepare(QStringLiteral(
            "insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_NowTotal,ET_Power,ET_AcceptMan,"
            "ET_AcceptName,ET_AdminMan,ET_AdminName) values (?,?,?,?,?,?,?,?,?,?) returning "
            "ET_ID"));
        item.prepare(
            QStringLiteral("insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,"
                           "ED_DownEDC) values (?,?,?,5,-1) returning ED_ID"));
        scale.prepare(
            QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,?,?)"));
        object.prepare(
            QStringLiteral("update ExamObject set EO_NowPower=100,EO_BeginFlag=-1 where EO_ID=?"));
        for (const appraisal::CopyTarget& t : s.targets) {
            // Ten values in the column order of the table insert: object, name, template id and
            // name, total, power, accepting employee id and name, admin id and name.
            const QVariantList values = {t.eoId, QStringLiteral("基准考核表"),
                                         s.emId, QStringLiteral("基准模板"),
                                         100,    100,
                                         t.eId,  t.name,
                                         1,      QStringLiteral("主考")};
            for (int i = 0; i < values.size(); ++i) table.bindValue(i, values[i]);
            // The insert returns the new ET_ID as a row. next() moves onto it, and finish()
            // releases the statement before it runs again.
            table.exec();
            table.next();
            const qint64 et = table.value(0).toLongLong();
            table.finish();
            // Each KPI's item needs its new ED_ID, read the same way, before its three scale rows
            // can be written.
            for (const auto& [kpi, name] : s.kpis) {
                item.bindValue(0, et);
                item.bindValue(1, kpi);
                item.bindValue(2, name);
                item.exec();
                item.next();
                const qint64 ed = item.value(0).toLongLong();
                item.finish();
                for (int k = 0; k < kScales; ++k) {
                    scale.bindValue(0, ed);
                    scale.bindValue(1, QStringLiteral("%1 的第%2档").arg(name).arg(k + 1));
                    scale.bindValue(2, k + 1);
                    scale.exec();
                }
            }
            // Sets EO_NowPower to 100 and EO_BeginFlag to -1, the two values clearDesign reset to
            // 0.
            object.bindValue(0, t.eoId);
            object.exec();
        }
        d.commit();
    }
    state.counters["tables"] = kEmployees;
}

}  // namespace

// Three iterations each, since every iteration writes the whole 1,000-table design.
BENCHMARK(ApplyToEmployees)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyToEmployeesFloor)->Iterations(3)->Unit(benchmark::kMillisecond);

// The QCoreApplication is created before the benchmarks run, and so before the scene's database is
// created.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
