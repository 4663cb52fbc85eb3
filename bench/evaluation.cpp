// Auditing the last open table of one object after another, in projects of 1,000 and 10,000
// objects (two tables of five items each; the first table of every object already audited).
// Each audit runs in its own transaction and computes the object's scores, so its cost must
// stay flat as the project grows. The floor is one transaction of bare prepared statements
// writing the same table row and object row.
//
//   bench_evaluation [--benchmark_filter=Audit]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "appraisal/MainEvaluation.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"

using namespace zelta;

namespace {

constexpr qint64 kMainEvaluator = 7;

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    std::vector<qint64> openTables;  // the last open table of each object, in order
    std::vector<qint64> objects;
    size_t next = 0;
};

// Closed before the application object goes, so the connections end in order.
std::map<int, std::unique_ptr<Project>>& projects() {
    static std::map<int, std::unique_ptr<Project>> made;
    return made;
}

Project& project(int objects) {
    auto& p = projects()[objects];
    if (p) return *p;
    p = std::make_unique<Project>();
    p->db = db::Database::createSqlite(p->dir.filePath(QStringLiteral("eval.db")),
                                       QStringLiteral("bench"));
    db::schema::create(*p->db);
    db::Database& d = *p->db;
    db::inTransaction(d, [&] {
        const qint64 eif = d.insertReturning(
            QStringLiteral(
                "insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag) values "
                "(?,?,?,1)"),
            {QStringLiteral("基准考核"), QStringLiteral("2026-01-01"),
             QStringLiteral("2026-12-31")},
            QStringLiteral("EIF_ID"));
        auto object = d.prepare(QStringLiteral(
            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag) values "
            "(?,1,?,100,-1) returning EO_ID"));
        auto table = d.prepare(QStringLiteral(
            "insert into "
            "ExamTable(EO_ID,ET_Name,ET_NowTotal,ET_Power,ET_AcceptMan,ET_AdminMan,ET_SelfFlag,ET_"
            "SelfSum,"
            "ET_AdminFlag,ET_AdminSum,ET_Sum) values (?,?,100,?,?,?,-1,80,?,?,?) returning ET_ID"));
        auto item =
            d.prepare(QStringLiteral("insert into "
                                     "ExamData(ET_ID,ED_ExamContent,ED_Point,ED_SelfRight,ED_"
                                     "SelfPoint,ED_AdminRight,ED_AdminPoint) "
                                     "values (?,?,20,80,16,85,17)"));
        for (int i = 0; i < objects; ++i) {
            const qint64 eo = object.executeReturningId({eif, i + 1000});
            for (int t = 0; t < 2; ++t) {
                const bool audited = t == 0;
                const qint64 et = table.executeReturningId(
                    {eo, QStringLiteral("表%1").arg(t), audited ? 60 : 40, i + 1000, kMainEvaluator,
                     audited ? -1 : 0, audited ? 85 : 0, audited ? 85 : 0});
                for (int k = 0; k < 5; ++k) item.execute({et, QStringLiteral("指标%1").arg(k)});
                if (!audited) p->openTables.push_back(et);
            }
            p->objects.push_back(eo);
        }
    });
    return *p;
}

void AuditLastTable(benchmark::State& state) {
    Project& p = project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (p.next >= p.openTables.size()) {
            state.SkipWithError("no open table left");
            break;
        }
        const db::Outcome o =
            appraisal::AuditTable(*p.db, p.openTables[p.next++], kMainEvaluator, false);
        if (!o) state.SkipWithError(o.message.toStdString().c_str());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

// The same two rows written by bare prepared statements in one transaction.
void AuditFloor(benchmark::State& state) {
    Project& p = project(static_cast<int>(state.range(0)));
    auto table = p.db->prepare(QStringLiteral(
        "update ExamTable set ET_AdminSum=?, ET_Sum=?, ET_AdminFlag=0 where ET_ID=?"));
    auto object =
        p.db->prepare(QStringLiteral("update ExamObject set EO_SelfSum=?, EO_AdminSum=?, "
                                     "EO_EndFlag=-1, EO_Sum=? where EO_ID=?"));
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % p.objects.size();
        db::inTransaction(*p.db, [&] {
            table.execute({85.0, 85.0, p.openTables[k]});
            object.execute({80.0, 85.0, 85.0, p.objects[k]});
        });
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(AuditFloor)->Arg(1000)->Arg(10000)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(AuditLastTable)->Arg(1000)->Arg(10000)->Iterations(400)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    projects().clear();
    return 0;
}
