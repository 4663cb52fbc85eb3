// The eight analysis queries over 5 ended projects of the 10,000-employee organization
// (52,500 appraisal objects), each beside its floor: the same statement run by one bare
// prepared QSqlQuery reading every row (and the grade-count statement where the query has one).
//
//   bench_analysis
//
// The closing lines give each query's time, its ratio to the floor and whether it stays
// under a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "analysis/ResultDetail.h"
#include "analysis/Statistics.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "setup/OrgGenerator.h"

using namespace zelta;
using namespace zelta::analysis;

namespace {

// Holds everything the queries read. Members are destroyed in reverse order, so the database
// closes before the temporary directory that holds its file goes away.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
    // Project ids in creation order, p = 1..5. The distributions use front(), the first period,
    // and the single-result loads use back(), the last.
    QList<qint64> projects;
    // Set once the organization exists: the first generated unit and the first employee. These are
    // the appraisees of the count and load queries.
    qint64 topUnit = 0;
    qint64 employee = 0;
};

// Final scores spread over 40..100 by id and project; grades by band.
const char* const kScore = "(((%1 * 37 + ?) % 61) + 40)";

// Builds the data on the first call and keeps it in a function-local static. Every later call,
// from any benchmark, gets the same database. Order matters: schema, shipped rows, organization,
// then five ended projects with an object for every employee row and every unit row.
Fixture& fixture() {
    static std::unique_ptr<Fixture> f = [] {
        auto x = std::make_unique<Fixture>();
        x->db = db::Database::createSqlite(x->dir.filePath(QStringLiteral("analysis.db")),
                                           QStringLiteral("bench"));
        db::schema::create(*x->db);
        db::inTransaction(
            *x->db, [&] { setup::shipped::fillInitialRows(*x->db, QStringLiteral("基准公司")); });
        x->org = setup::generateOrganization(*x->db, setup::OrgGeneratorParams{});
        db::Database& db = *x->db;
        db::inTransaction(db, [&] {
            // Each project p runs from the 1st to the 28th of month p of 2025. EIF_IfOld is 1, so
            // every project is an old, ended one.
            for (int p = 1; p <= 5; ++p) {
                const qint64 eif = db.insertReturning(
                    QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,"
                                   "EIF_NowFlag,EIF_IfOld,EIF_IsDel) values (?,?,?,0,1,0)"),
                    {QStringLiteral("2025年第%1期考核").arg(p), QDate(2025, p, 1),
                     QDate(2025, p, 28)},
                    QStringLiteral("EIF_ID"));
                x->projects << eif;
                // One pass per kind of appraisee: class 1 objects from the Employee rows keyed by
                // E_ID, and class 0 objects from the Organize rows keyed by ST_ID. EO_Accept takes
                // that key.
                for (const auto& [cls, source, key] :
                     {std::tuple{1, "Employee", "E_ID"}, std::tuple{0, "Organize", "ST_ID"}}) {
                    // Puts the key column into kScore, e.g. "(((E_ID * 37 + ?) % 61) + 40)". For
                    // id 10 in project 1 this gives (371 % 61) + 40 = 45, a 不合格 grade. For id 1 in
                    // project 2 it gives 39 + 40 = 79, a 合格 grade.
                    const QString score = QString::fromLatin1(kScore).arg(QLatin1String(key));
                    // The score text holds one placeholder and appears four times: EO_Sum and the
                    // three case bands. With EIF_ID and EO_Class that makes six placeholders,
                    // bound in order as {eif, cls, p, p, p, p}. EO_EndFlag is -1, so every object
                    // counts as ended for the queries' EO_EndFlag=-1 filters.
                    db.exec(
                        QStringLiteral(
                            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_BeginFlag,"
                            "EO_NowPower,EO_EndFlag,EO_SelfSum,EO_AdminSum,EO_AdminEdit,EO_Sum,"
                            "EO_CMDName,EO_IfOneNo,EO_AdminMan) select ?,?,%1,-1,100,-1,0,0,0,%2,"
                            "case when %2>=90 then '优秀' when %2>=80 then '良好' when %2>=60 "
                            "then '合格' else '不合格' end,0,0 from %3")
                            .arg(QLatin1String(key), score, QLatin1String(source)),
                        {eif, cls, p, p, p, p});
                }
            }
        });
        // front() needs at least one generated unit and one employee.
        x->topUnit = x->org.units.front().id;
        x->employee = x->org.employeeIds.front();
        return x;
    }();
    return *f;
}

// Mean milliseconds per benchmark name, written when each benchmark finishes and read by the
// closing lines. A name that did not run, for example one excluded by a filter, reads as 0 through
// operator[], and its line is then skipped.
std::map<std::string, double> g_ms;

// Times each iteration with its own QElapsedTimer, converts nanoseconds to milliseconds and
// returns the mean. For example, ten iterations totalling 85 ms give 8.5. With no iterations it
// returns 0. The "rows" counter shows the last iteration's count.
double timeIt(benchmark::State& state, const std::function<std::size_t()>& run) {
    double total = 0;
    std::int64_t n = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = run();
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    state.counters["rows"] = double(rows);
    return n ? total / n : 0;
}

// A bare prepared statement, every row and column read.
std::size_t bare(db::Database& db, const QString& sql, const QVariantList& params) {
    // Forward-only, so rows are fetched without being kept for scrolling back. Prepare or exec
    // failure throws with the driver's message. Parameters bind by position, and every column of
    // every row goes through DoNotOptimize, so the fetch cost is really paid.
    QSqlQuery q(db.qt());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    std::size_t rows = 0;
    const int cols = q.record().count();
    while (q.next()) {
        for (int c = 0; c < cols; ++c) benchmark::DoNotOptimize(q.value(c));
        ++rows;
    }
    return rows;
}

// Returns n placeholders in parentheses for an "in" list: 3 gives "(?,?,?)" and the five projects
// give "(?,?,?,?,?)".
QString marks(qsizetype n) {
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return QLatin1Char('(') + m.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The score rows of one appraisee, as the statistics run them.
QString scoreRows(const Fixture& f) {
    // Placeholders in order are class, appraisee, then the project ids. Callers pass
    // withProjects(f, {class, id}) to match.
    return QStringLiteral(
               "select ExamItemFlow.EIF_ID,ExamItemFlow.EIF_Name,ExamObject.EO_Sum,"
               "ExamObject.EO_CMDName from ExamObject inner join ExamItemFlow on "
               "ExamItemFlow.EIF_ID=ExamObject.EIF_ID where ExamObject.EO_Class=? and "
               "ExamObject.EO_EndFlag=-1 and ExamObject.EO_Accept=? and "
               "ExamObject.EIF_ID in %1 order by ExamObject.EIF_ID")
        .arg(marks(f.projects.size()));
}

// The grade counts of one appraisee, as the statistics run them after the score rows.
QString gradeCounts(const Fixture& f) {
    return QStringLiteral(
               "select EO_CMDName,count(EO_CMDName) as sum1 from ExamObject where "
               "EO_Class=? and EO_EndFlag=-1 and EO_Accept=? and EIF_ID in %1 "
               "group by EO_CMDName order by EO_CMDName")
        .arg(marks(f.projects.size()));
}

// The name labels both benchmarks. op makes the library call and returns its row count (or 1/0 for
// a found result). floor runs the bare statements and returns the summed row count.
struct Query {
    std::string name;
    std::function<std::size_t(Fixture&)> op;
    std::function<std::size_t(Fixture&)> floor;
};

std::vector<Query> queries() {
    const Viewer global{0, 3};
    // Appends the project ids after the leading parameters, so {x} becomes {x, p1, ..., p5}. This
    // matches statements whose leading placeholders come before the "in" list.
    auto withProjects = [](const Fixture& f, QVariantList head) {
        for (qint64 p : f.projects) head << p;
        return head;
    };
    return {
        {"CompareUnitAverages(root)",
         [=](Fixture& f) {
             return CompareUnitAverages(*f.db, global, f.org.rootId, f.projects,
                                        SortOrder::Ascending)
                 .value.rows.size();
         },
         [=](Fixture& f) {
             // Binds rootPath to ST_Parent, then the five project ids to the "in" list.
             return bare(
                 *f.db,
                 QStringLiteral(
                     "select EO_Accept,min(O_Name) as O_Name,avg(EO_Sum) as Ogn_Avg from "
                     "V_DptObject "
                     "where EO_EndFlag=-1 and EO_Accept in (select ST_ID from SysTree where "
                     "ST_IDClass=1 and ST_Parent=?) and EIF_ID in %1 group by EO_Accept "
                     "order by Ogn_Avg, EO_Accept")
                     .arg(marks(f.projects.size())),
                 withProjects(f, {f.org.rootPath}));
         }},
        {"CompareEmployeeAverages(root)",
         [=](Fixture& f) {
             return CompareEmployeeAverages(*f.db, global, f.org.rootId, f.projects,
                                            SortOrder::Ascending)
                 .value.rows.size();
         },
         [=](Fixture& f) {
             return bare(
                 *f.db,
                 QStringLiteral(
                     "select EO_Accept,min(E_Name) as E_Name,min(E_Dpt) as E_Dpt,min(E_Post) as "
                     "E_Post,"
                     "avg(EO_Sum) as Emp_Avg from V_EmpObject where EO_EndFlag=-1 and EO_Accept in "
                     "(select E_ID from EmpSys where ES_0=?) and EIF_ID in %1 group by EO_Accept "
                     "order by Emp_Avg, EO_Accept")
                     .arg(marks(f.projects.size())),
                 withProjects(f, {f.org.rootId}));
         }},
        {"CountUnitResults",
         [=](Fixture& f) {
             return CountUnitResults(*f.db, global, f.topUnit, f.projects).value.rows.size();
         },
         [=](Fixture& f) {
             // The leading 0 is EO_Class for units; the employee floor below uses 1. Both
             // statements get the same parameters, and their row counts are added.
             return bare(*f.db, scoreRows(f), withProjects(f, {0, f.topUnit})) +
                    bare(*f.db, gradeCounts(f), withProjects(f, {0, f.topUnit}));
         }},
        {"CountEmployeeResults",
         [=](Fixture& f) {
             return CountEmployeeResults(*f.db, global, f.employee, f.projects).value.rows.size();
         },
         [=](Fixture& f) {
             return bare(*f.db, scoreRows(f), withProjects(f, {1, f.employee})) +
                    bare(*f.db, gradeCounts(f), withProjects(f, {1, f.employee}));
         }},
        {"UnitResultDistribution(root)",
         [=](Fixture& f) {
             // Covers only the first project, highest score first. Its floor takes the rows and
             // the grade counts for that one project.
             return UnitResultDistribution(*f.db, global, f.org.rootId, f.projects.front(),
                                           SortOrder::Descending)
                 .value.rows.size();
         },
         [=](Fixture& f) {
             return bare(*f.db,
                         QStringLiteral(
                             "select EO_Accept,O_Name,EO_Sum,EO_CMDName from V_DptObject where "
                             "EO_EndFlag=-1 and EO_Accept in (select ST_ID from SysTree where "
                             "ST_IDClass=1 and ST_Parent=?) and EIF_ID=? order by EO_Sum desc, "
                             "EO_Accept"),
                         {f.org.rootPath, f.projects.front()}) +
                    bare(*f.db,
                         QStringLiteral(
                             "select EO_CMDName,count(EO_CMDName) as sum1 from ExamObject where "
                             "EO_Class=0 and EO_EndFlag=-1 and EO_Accept in (select ST_ID from "
                             "SysTree "
                             "where ST_IDClass=1 and ST_Parent=?) and EIF_ID=? group by EO_CMDName "
                             "order by EO_CMDName"),
                         {f.org.rootPath, f.projects.front()});
         }},
        {"EmployeeResultDistribution(root)",
         [=](Fixture& f) {
             return EmployeeResultDistribution(*f.db, global, f.org.rootId, f.projects.front(),
                                               SortOrder::Descending)
                 .value.rows.size();
         },
         [=](Fixture& f) {
             return bare(*f.db,
                         QStringLiteral("select EO_Accept,E_Dpt,E_Post,E_Name,EO_Sum,EO_CMDName "
                                        "from V_EmpObject "
                                        "where EO_EndFlag=-1 and EO_Accept in (select E_ID from "
                                        "EmpSys where ES_0=?) "
                                        "and EIF_ID=? order by EO_Sum desc, EO_Accept"),
                         {f.org.rootId, f.projects.front()}) +
                    bare(*f.db,
                         QStringLiteral(
                             "select EO_CMDName,count(EO_CMDName) as sum1 from V_EmpObject where "
                             "EO_EndFlag=-1 and EO_Accept in (select E_ID from EmpSys where "
                             "ES_0=?) and "
                             "EIF_ID=? group by EO_CMDName order by EO_CMDName"),
                         {f.org.rootId, f.projects.front()});
         }},
        {"LoadUnitResult",
         [=](Fixture& f) {
             // Reports 1 when the result exists and 0 otherwise. The floor counts the rows of a
             // select * for the same project and unit.
             return std::size_t(
                 LoadUnitResult(*f.db, global, f.projects.back(), f.topUnit).value.has_value());
         },
         [=](Fixture& f) {
             return bare(*f.db,
                         QStringLiteral("select * from V_DptObject where EIF_ID=? and EO_Accept=?"),
                         {f.projects.back(), f.topUnit});
         }},
        {"LoadEmployeeResult",
         [=](Fixture& f) {
             return std::size_t(LoadEmployeeResult(*f.db, global, f.projects.back(), f.employee)
                                    .value.has_value());
         },
         [=](Fixture& f) {
             return bare(*f.db,
                         QStringLiteral("select * from V_EmpObject where EIF_ID=? and EO_Accept=?"),
                         {f.projects.back(), f.employee});
         }},
    };
}

}  // namespace

// QCoreApplication is created before any database work.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    fixture();  // built once, before anything is timed
    // Each lambda below captures its Query by value, so a registered benchmark does not depend on
    // `all`. `all` stays alive for the closing lines.
    const std::vector<Query> all = queries();
    for (const Query& q : all) {
        // Each query is registered twice: the library call under its name and the floor under name
        // + "/floor". Both run exactly 10 iterations, report in milliseconds and store their mean
        // in g_ms under the same name.
        benchmark::RegisterBenchmark(
            q.name.c_str(),
            [q](benchmark::State& s) { g_ms[q.name] = timeIt(s, [&] { return q.op(fixture()); }); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark((q.name + "/floor").c_str(),
                                     [q](benchmark::State& s) {
                                         g_ms[q.name + "/floor"] =
                                             timeIt(s, [&] { return q.floor(fixture()); });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    // Initialize comes after registration, so command-line filters apply to the benchmarks
    // registered above. Unrecognized arguments end the run with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Prints lines only for pairs where both sides ran. For example, 120 ms against a 40 ms floor
    // prints a ratio of 3.00 and "yes", since 120 is under 1000.
    for (const Query& q : all) {
        const double op = g_ms[q.name], floor = g_ms[q.name + "/floor"];
        if (op > 0 && floor > 0)
            std::printf("%-34s %8.2f ms / floor %8.2f ms = %5.2f; under a second: %s\n",
                        q.name.c_str(), op, floor, op / floor, op < 1000 ? "yes" : "NO");
    }
    return 0;
}
