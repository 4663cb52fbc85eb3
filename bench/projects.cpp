// Starting, ending and copying an appraisal project at organization scale, each beside a floor.
//
//   bench_projects
//
// Start: StartProject for the 10,000-employee / 500-unit organization of the generator, against
// the floor of one transaction with the bare flag update and the two insert-selects.
// End: EndProject grading those objects through the active grade template, against the floor
// of one transaction with the flag update and one set-based "case" update of the grade names.
// Copy: CopyProject of a project with 10,000 objects, 20,000 tables, 200,000 items and one scale
// description per item, against the floor of four bare insert-selects writing the same rows in
// one transaction (below made-up parents: the floor does not find each copy's new parent,
// which a real copy has to do).
// The closing lines give the ratios.
#include "appraisal/Projects.h"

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
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "setup/OrgGenerator.h"

using namespace zelta;

namespace {

// Built once by fixture() and shared by every benchmark. counter numbers the names of fresh
// projects and of copies, so each name is new.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    qint64 bigProject = 0;  // 10,000 objects / 20,000 tables / 200,000 items
    int counter = 0;
};

// Throws with the driver's error text, so a failing statement stops the run instead of letting a
// round finish with rows missing.
void exec(QSqlQuery& q) {
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
}

// Runs unprepared text; bare() uses it for begin immediate and commit.
void run(db::Database& db, const char* sql) {
    QSqlQuery q(db.qt());
    if (!q.exec(QString::fromLatin1(sql)))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Saves a project with a one-year window and returns its id, which is passed around as eif.
qint64 newProject(db::Database& db, const QString& name) {
    appraisal::ProjectRow p;
    p.name = name;
    p.beginTime = QDate(2026, 1, 1);
    p.endTime = QDate(2026, 12, 31);
    return appraisal::SaveProject(db, p).id;
}

Fixture& fixture() {
    // The lambda runs on the first call only, and later calls return the same fixture, so setup
    // happens before any timing loop starts.
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->db = db::Database::createSqlite(x->dir.filePath(QStringLiteral("projects.db")),
                                           QStringLiteral("bench"));
        db::schema::create(*x->db);
        db::inTransaction(
            *x->db, [&] { setup::shipped::fillInitialRows(*x->db, QStringLiteral("基准公司")); });
        setup::generateOrganization(*x->db, setup::OrgGeneratorParams{});
        auto& db = *x->db;
        db::inTransaction(db, [&] {
            // Every existing company model is cleared first, so the hundred-point model inserted
            // next is the only one with CM_Flag=1.
            db.exec(QStringLiteral("update CompanyModel set CM_Flag=0"));
            const qint64 cm = db.insertReturning(
                QStringLiteral(
                    "insert into CompanyModel(CM_Name,CM_Total,CM_Flag) values ('百分制',100,1)"),
                {}, QStringLiteral("CM_ID"));
            const struct {
                const char* name;
                int max, min;
            } bands[] = {{"优秀", 100, 90}, {"良好", 89, 80}, {"合格", 79, 60}, {"不合格", 59, 0}};
            for (const auto& b : bands)
                db.exec(
                    QStringLiteral(
                        "insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min) values (?,?,?,?)"),
                    {cm, QString::fromUtf8(b.name), b.max, b.min});
        });

        // The project to copy, written with bare prepared statements.
        x->bigProject = newProject(db, QStringLiteral("大项目"));
        // Each of the 10,000 objects gets two tables of ten items, and every item gets one consult
        // row: 20,000 tables, 200,000 items and 200,000 consults.
        db::inTransaction(db, [&] {
            // Four statements are prepared once and bound again for each row, so all 430,000
            // inserts reuse four prepared statements.
            QSqlQuery o(db.qt()), t(db.qt()), d(db.qt()), c(db.qt());
            o.prepare(QStringLiteral(
                "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag) "
                "values (?,1,?,100,-1) returning EO_ID"));
            t.prepare(QStringLiteral(
                "insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_Power,ET_NowTotal,"
                "ET_AcceptMan,ET_AcceptName,ET_AdminMan,ET_AdminName,ET_SelfFlag,ET_SelfSum) "
                "values (?,?,1,'模板',50,100,?,'自评人',1,'主评人',-1,80) returning ET_ID"));
            d.prepare(QStringLiteral(
                "insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,ED_SelfRight) "
                "values (?,1,?,10,80) returning ED_ID"));
            c.prepare(QStringLiteral(
                "insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,'达标',1)"));
            for (int i = 0; i < 10000; ++i) {
                o.bindValue(0, x->bigProject);
                o.bindValue(1, i + 1);
                exec(o);
                // next() moves onto the row from the returning clause; without it, value(0) would
                // not hold the new id.
                o.next();
                const qint64 eo = o.value(0).toLongLong();
                for (int k = 0; k < 2; ++k) {
                    t.bindValue(0, eo);
                    t.bindValue(1, k == 0 ? QStringLiteral("业绩表") : QStringLiteral("能力表"));
                    t.bindValue(2, i + 1);
                    exec(t);
                    t.next();
                    const qint64 et = t.value(0).toLongLong();
                    for (int j = 0; j < 10; ++j) {
                        d.bindValue(0, et);
                        d.bindValue(1, QStringLiteral("指标%1").arg(j + 1));
                        exec(d);
                        d.next();
                        // The consult hangs from the item just inserted, whose id is read from d's
                        // returning row.
                        c.bindValue(0, d.value(0).toLongLong());
                        exec(c);
                    }
                }
            }
        });
        return x;
    }();
    return *f;
}

// Undoes a start so the next round starts from the same state (not timed).
void unstart(db::Database& db, qint64 eif) {
    db::inTransaction(db, [&] {
        db.exec(QStringLiteral("delete from ExamObject where EIF_ID=?"), {eif});
        db.exec(QStringLiteral("update ExamItemFlow set EIF_NowFlag=0,EIF_IsDel=1 where EIF_ID=?"),
                {eif});
    });
}

// Mean milliseconds per benchmark, read by main after all runs. A benchmark that is filtered out
// leaves 0, and its ratio is skipped.
double g_start = 0, g_startFloor = 0, g_end = 0, g_endFloor = 0, g_copy = 0, g_copyFloor = 0;

// One round per iteration: `before` prepares (untimed) and returns the project to work on,
// `timed` is measured, `after` tidies up (untimed). The mean milliseconds of the timed part.
template <class Before, class Timed, class After>
double rounds(benchmark::State& state, Before before, Timed timed, After after) {
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const qint64 eif = before();
        QElapsedTimer t;
        t.start();
        timed(eif);
        // Dividing nsecsElapsed by 1e6 gives milliseconds with fractions: 1,500,000 ns adds 1.5.
        total += t.nsecsElapsed() / 1e6;
        ++n;
        after(eif);
    }
    // With no iterations the mean is 0, which main treats as not run.
    return n ? total / n : 0;
}

// A bare transaction of prepared statements with their values.
struct BareStatement {
    const char* sql;
    QVariantList values;
};
// begin immediate takes the write lock at the start. One QSqlQuery is prepared again for each
// statement, and its values are bound by position, with index 0 for the first ?.
void bare(db::Database& db, std::initializer_list<BareStatement> statements) {
    run(db, "begin immediate");
    QSqlQuery q(db.qt());
    for (const BareStatement& st : statements) {
        q.prepare(QString::fromUtf8(st.sql));
        for (int i = 0; i < st.values.size(); ++i) q.bindValue(i, st.values[i]);
        exec(q);
    }
    run(db, "commit");
}

qint64 freshProject(Fixture& f) {
    // Each call numbers a new name from the fixture's counter: 项目1, 项目2, and so on.
    return newProject(*f.db, QStringLiteral("项目%1").arg(++f.counter));
}

// SkipWithError marks the benchmark as failed with the message. The round in progress still
// finishes, and its time is still added to the mean.
void failOn(benchmark::State& state, bool ok, const QString& message) {
    if (!ok) state.SkipWithError(message.toStdString().c_str());
}

void BM_StartProject(benchmark::State& state) {
    Fixture& f = fixture();
    g_start = rounds(
        state, [&] { return freshProject(f); },
        [&](qint64 eif) {
            const auto out = appraisal::StartProject(*f.db, eif);
            failOn(state, out.ok, out.message);
            // Counts the objects the start wrote: units plus employees.
            state.counters["objects"] = out.units + out.employees;
        },
        [&](qint64 eif) { unstart(*f.db, eif); });
}
// Five fixed rounds, each on a project of its own.
BENCHMARK(BM_StartProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartFloor(benchmark::State& state) {
    Fixture& f = fixture();
    g_startFloor = rounds(
        state, [&] { return freshProject(f); },
        [&](qint64 eif) {
            // The floor writes one object per active employee (E_State=0, class 1) and one per
            // Organize row (class 0), after setting the flag.
            bare(*f.db, {{"update ExamItemFlow set EIF_NowFlag=1 where EIF_ID=?", {eif}},
                         {"insert into ExamObject(EO_Accept,EO_Class,EIF_ID) select E_ID,1,? from "
                          "Employee where E_State=0",
                          {eif}},
                         {"insert into ExamObject(EO_Accept,EO_Class,EIF_ID) select ST_ID,0,? from "
                          "Organize",
                          {eif}}});
        },
        [&](qint64 eif) { unstart(*f.db, eif); });
}
BENCHMARK(BM_StartFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// A started project whose objects hold final scores from 40.0 to 100.0 in tenths.
qint64 scoredProject(Fixture& f) {
    // Starting is part of the untimed setup, so the end benchmarks measure ending alone.
    const qint64 eif = freshProject(f);
    if (!appraisal::StartProject(*f.db, eif)) throw std::runtime_error("start failed");
    // EO_ID%601 runs from 0 to 600, so sums go from 40.0 to 100.0. For example, EO_ID 1234 gives
    // 1234%601 = 32 and a sum of 43.2.
    f.db->exec(QStringLiteral("update ExamObject set EO_Sum=40+(EO_ID%601)/10.0 where EIF_ID=?"),
               {eif});
    return eif;
}

void BM_EndProject(benchmark::State& state) {
    Fixture& f = fixture();
    g_end = rounds(
        state, [&] { return scoredProject(f); },
        [&](qint64 eif) {
            const auto out = appraisal::EndProject(*f.db, eif);
            failOn(state, out.ok, out.message);
        },
        [&](qint64 eif) { unstart(*f.db, eif); });
}
BENCHMARK(BM_EndProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EndFloor(benchmark::State& state) {
    Fixture& f = fixture();
    g_endFloor = rounds(
        state, [&] { return scoredProject(f); },
        [&](qint64 eif) {
            // The case splits at the half points: 89.5 is 优秀, 89.4 is 良好, and 59.4 is 不合格.
            bare(*f.db,
                 {{"update ExamItemFlow set EIF_NowFlag=0,EIF_IfOld=1 where EIF_ID=?", {eif}},
                  {"update ExamObject set EO_CMDName=case when EO_Sum>=89.5 then '优秀' when "
                   "EO_Sum>=79.5 then '良好' "
                   "when EO_Sum>=59.5 then '合格' else '不合格' end where EIF_ID=?",
                   {eif}}});
        },
        [&](qint64 eif) { unstart(*f.db, eif); });
}
BENCHMARK(BM_EndFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyProject(benchmark::State& state) {
    Fixture& f = fixture();
    g_copy = rounds(
        state, [&] { return f.bigProject; },
        [&](qint64 eif) {
            const auto out =
                appraisal::CopyProject(*f.db, eif, QStringLiteral("副本%1").arg(++f.counter),
                                       QDate(2027, 1, 1), QDate(2027, 12, 31));
            failOn(state, out.ok, out.message);
        },
        [](qint64) {});
}
BENCHMARK(BM_CopyProject)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor's rows hang below made-up parents (ids from 1,000,000,000 up), so they never join
// the big project; they go again after each round, untimed.
void BM_CopyFloor(benchmark::State& state) {
    Fixture& f = fixture();
    g_copyFloor = rounds(
        state, [&] { return freshProject(f); },
        [&](qint64 eif) {
            // Objects are copied under the fresh project. Tables, items and consults are copied
            // with their parent ids raised by 1,000,000,000 rather than mapped to new parents, so
            // a table of object 57 lands under 1000000057.
            bare(*f.db,
                 {{"insert into "
                   "ExamObject(EIF_ID,EO_Class,EO_BeginFlag,EO_NowPower,EO_Accept,EO_AdminMan,EO_"
                   "AdminName) "
                   "select ?,EO_Class,EO_BeginFlag,EO_NowPower,EO_Accept,EO_AdminMan,EO_AdminName "
                   "from ExamObject "
                   "where EIF_ID=?",
                   {eif, f.bigProject}},
                  {"insert into "
                   "ExamTable(EO_ID,EM_ID,ET_EMName,ET_AcceptMan,ET_AcceptName,ET_AdminMan,ET_"
                   "AdminName,"
                   "ET_Power,ET_NowTotal,ET_Name) select "
                   "EO_ID+1000000000,EM_ID,ET_EMName,ET_AcceptMan,ET_AcceptName,"
                   "ET_AdminMan,ET_AdminName,ET_Power,ET_NowTotal,ET_Name from ExamTable where "
                   "EO_ID in (select EO_ID "
                   "from ExamObject where EIF_ID=?)",
                   {f.bigProject}},
                  {"insert into "
                   "ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Aim,ED_Point,ED_Sum,ED_DownEDC) select "
                   "d.ET_ID+1000000000,d.EC_ID,d.ED_ExamContent,d.ED_Aim,d.ED_Point,d.ED_Sum,d.ED_"
                   "DownEDC from ExamData "
                   "d inner join ExamTable t on t.ET_ID=d.ET_ID inner join ExamObject o on "
                   "o.EO_ID=t.EO_ID where "
                   "o.EIF_ID=?",
                   {f.bigProject}},
                  {"insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) select "
                   "c.ED_ID+1000000000,c.EDC_Name,c.EDC_Exp "
                   "from ExamDataConsult c inner join ExamData d on d.ED_ID=c.ED_ID inner join "
                   "ExamTable t on "
                   "t.ET_ID=d.ET_ID inner join ExamObject o on o.EO_ID=t.EO_ID where o.EIF_ID=?",
                   {f.bigProject}}});
        },
        [&](qint64 eif) {
            // Rows are removed from the deepest level up: consults first, then items, tables, and
            // last the fresh project's objects, all in one transaction.
            db::inTransaction(*f.db, [&] {
                f.db->exec(QStringLiteral("delete from ExamDataConsult where ED_ID>=1000000000"));
                f.db->exec(QStringLiteral("delete from ExamData where ET_ID>=1000000000"));
                f.db->exec(QStringLiteral("delete from ExamTable where EO_ID>=1000000000"));
                f.db->exec(QStringLiteral("delete from ExamObject where EIF_ID=?"), {eif});
            });
        });
}
// Two rounds, each writing 10,000 objects, 20,000 tables, 200,000 items and 200,000 consults.
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The benchmarks run with the default console reporter; the ratios print after Shutdown from the
// globals that rounds filled.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints only when both means are above zero; copy carries no goal text.
    auto ratio = [](const char* what, double ours, double floor, const char* goal) {
        if (ours > 0 && floor > 0)
            std::printf("%s %.1f ms / floor %.1f ms = %.2f%s\n", what, ours, floor, ours / floor,
                        goal);
    };
    ratio("start", g_start, g_startFloor, " (goal <= 2)");
    ratio("end", g_end, g_endFloor, " (goal <= 2)");
    ratio("copy", g_copy, g_copyFloor, "");
    return 0;
}
