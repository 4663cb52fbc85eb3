// Reading one user's worklist in a project of 10,000 employee objects (two tables of five
// items each, every item scored once, half the objects audited throughout, so the history
// holds some 110,000 rows). An employee has his two tables to self evaluate; a manager is
// main evaluator of 200 tables (100 still open) and final corrector of 100 objects (50 of them
// waiting). The worklist is read each
// time the main window's background shows, so it must stay well under 50 ms.
//
//   bench_worklist
#include "appraisal/Worklist.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "appraisal/ScoreHistory.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"

using namespace zelta;

namespace {

// Managers get ids 100 to 199 and employees 1000 to 10999, two ranges that never overlap.
constexpr int kObjects = 10000;
constexpr int kManagers = 100;
constexpr qint64 kFirstEmployee = 1000;
constexpr qint64 kFirstManager = 100;

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

// The function-local static holds the one project; main resets it while the application object
// still exists, and the temporary directory goes with it.
std::unique_ptr<Project>& made() {
    static std::unique_ptr<Project> p;
    return p;
}

// Built on the first call only; each benchmark calls it before its timed loop, so building stays
// outside the timings.
db::Database& project() {
    auto& p = made();
    if (p) return *p->db;
    p = std::make_unique<Project>();
    p->db = db::Database::createSqlite(p->dir.filePath(QStringLiteral("worklist.db")),
                                       QStringLiteral("bench"));
    db::schema::create(*p->db);
    db::Database& d = *p->db;
    using appraisal::ScoreChangeKind;
    // All inserts run in one transaction.
    db::inTransaction(d, [&] {
        const qint64 eif = d.insertReturning(
            QStringLiteral(
                "insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,"
                "EIF_IsDel) values (?,?,?,1,0)"),
            {QStringLiteral("基准考核"), QStringLiteral("2026-01-01"),
             QStringLiteral("2026-12-31")},
            QStringLiteral("EIF_ID"));
        auto person = d.prepare(
            QStringLiteral("insert into Employee(E_ID,E_Num,E_Name,E_State) values (?,?,?,0)"));
        auto object = d.prepare(QStringLiteral(
            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag,"
            "EO_AdminMan,EO_EndFlag) values (?,1,?,100,-1,?,?) returning EO_ID"));
        auto table = d.prepare(QStringLiteral(
            "insert into ExamTable(EO_ID,ET_Name,ET_NowTotal,ET_Power,ET_AcceptMan,ET_AdminMan,"
            "ET_SelfFlag,ET_AdminFlag,ET_Sum) values (?,?,100,50,?,?,?,?,?) returning ET_ID"));
        auto item = d.prepare(QStringLiteral(
            "insert into ExamData(ET_ID,ED_ExamContent,ED_Point,ED_SelfRight,ED_SelfPoint) "
            "values (?,?,20,80,16) returning ED_ID"));
        auto history = d.prepare(QStringLiteral(
            "insert into ScoreHistory(SH_Time,SH_UserID,SH_Kind,EO_ID,ET_ID,ED_ID,SH_Field,"
            "SH_OldValue,SH_NewValue) values ('2026-06-01 10:00:00',?,?,?,?,?,?,0,80)"));
        for (int m = 0; m < kManagers; ++m)
            person.execute(
                {kFirstManager + m, QStringLiteral("M%1").arg(m), QStringLiteral("经理%1").arg(m)});
        for (int i = 0; i < kObjects; ++i) {
            const qint64 e = kFirstEmployee + i;
            // Object i goes to manager i % 100, so each manager evaluates 100 objects, that is 200
            // tables.
            const qint64 manager = kFirstManager + i % kManagers;
            // Objects 0 to 99 are audited, 100 to 199 are not, and so on; a manager's objects m,
            // m+100, m+200 alternate, so 50 of his 100 are audited. Audited rows get end and table
            // flags -1 and a sum of 80, the others 0.
            const bool audited = (i / kManagers) % 2 == 0;  // each manager's objects alternate
            person.execute({e, QStringLiteral("E%1").arg(e), QStringLiteral("员工%1").arg(i)});
            const qint64 eo = object.executeReturningId({eif, e, manager, audited ? -1 : 0});
            for (int t = 0; t < 2; ++t) {
                const qint64 et = table.executeReturningId({eo, QStringLiteral("表%1").arg(t), e,
                                                            manager, audited ? -1 : 0,
                                                            audited ? -1 : 0, audited ? 80 : 0});
                for (int k = 0; k < 5; ++k) {
                    const qint64 ed =
                        item.executeReturningId({et, QStringLiteral("指标%1").arg(k)});
                    // Ten self-score rows per object plus one audit row per audited table: 10,000
                    // × 10 + 5,000 × 2 = 110,000 history rows.
                    history.execute({e, static_cast<int>(ScoreChangeKind::SelfScore), eo, et, ed,
                                     QStringLiteral("ED_SelfRight")});
                }
                if (audited)
                    history.execute({manager, static_cast<int>(ScoreChangeKind::Audit), eo, et, 0,
                                     QStringLiteral("ET_Sum")});
            }
        }
    });
    return d;
}

void Worklist(benchmark::State& state, qint64 user) {
    db::Database& d = project();
    size_t lines = 0;
    for (auto _ : state) {
        // The fixed date lies inside the project's period.
        const appraisal::Worklist w = appraisal::LoadWorklist(d, user, QDate(2026, 12, 1));
        // The count of the last iteration becomes the reported lines counter.
        lines = w.selfTables.size() + w.mainTables.size() + w.corrections.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void WorklistEmployee(benchmark::State& state) {
    // Employee 1100 is object 100; 100 / 100 = 1 is odd, so the object is not audited.
    Worklist(state, kFirstEmployee + kManagers);  // an object not audited yet
}
void WorklistManager(benchmark::State& state) {
    // Manager 100 is m = 0, owner of objects 0, 100, …, 9900.
    Worklist(state, kFirstManager);
}

}  // namespace

BENCHMARK(WorklistEmployee)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(WorklistManager)->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made().reset();
    return 0;
}
