// Generating the benchmark organization (10,000 employees in 500 units over 4 levels) into a
// fresh SQLite file, beside the floor: the very same rows written by bare prepared QSqlQuery
// inserts in one transaction, ids assigned in memory, none of our helpers.
//
//   bench_org_generate [--benchmark_filter=OrgGenerate]
//
// Three iterations each (a run writes about 300,000 rows twice). The counters give both times
// and their ratio (generator / floor); the last line repeats the ratio.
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
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"

using namespace zelta;

namespace {

// Password handed to createSqlite for every fresh benchmark file.
const QString kPassword = QStringLiteral("bench");

// The directory is declared before the database, so the database is destroyed first and its file
// is closed before the temporary directory is removed.
struct Fresh {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

// A new file with the schema and the shipped rows, as `zelta-admin create` leaves it minus
// the administrator.
std::unique_ptr<Fresh> freshDatabase() {
    // Each call yields a separate file in its own temporary directory, so the two sides of an
    // iteration never share rows or page cache state inside SQLite.
    auto f = std::make_unique<Fresh>();
    f->db = db::Database::createSqlite(f->dir.filePath(QStringLiteral("org.db")), kPassword);
    db::schema::create(*f->db);
    db::inTransaction(*f->db, [&] { setup::shipped::fillInitialRows(*f->db, QStringLiteral("基准公司")); });
    return f;
}

// Turns a failed prepare or exec into an exception carrying the driver's error text, which aborts
// the whole benchmark run.
void must(bool ok, const QSqlQuery& q) {
    if (!ok) throw std::runtime_error(q.lastError().text().toStdString());
}

// The ids and root path the floor writer needs, read before its timer starts so the floor's time
// covers only its inserts.
struct FloorInput {
    qint64 rootId = 0;
    QString rootPath;
    qint64 nextNodeId = 0;
    qint64 nextEmployeeId = 0;
};

// An empty Employee table gives 0 from coalesce, so the first employee id is 1; SysTree is read
// without coalesce because the shipped rows already hold its root.
FloorInput floorInput(db::Database& db) {
    FloorInput in;
    const auto root = setup::shipped::treeRoot(db, QStringLiteral("SysTree"));
    in.rootId = root.id;
    in.rootPath = root.path;
    in.nextNodeId = db.scalar(QStringLiteral("select max(ST_ID) from SysTree")).toLongLong() + 1;
    in.nextEmployeeId = db.scalar(QStringLiteral("select coalesce(max(E_ID),0) from Employee")).toLongLong() + 1;
    return in;
}

// Writes the same plan as the generator through eight prepared queries in one transaction,
// assigning every id from in-memory counters instead of asking the database.
void writeFloor(QSqlDatabase qdb, const setup::OrgGeneratorParams& params, const FloorInput& in) {
    const setup::OrgPlan plan = setup::planOrganization(params);
    if (!qdb.transaction()) throw std::runtime_error("begin failed");

    QSqlQuery node(qdb), organize(qdb), post(qdb), root(qdb), employee(qdb), empSys(qdb), login(qdb), right(qdb);
    must(node.prepare(QStringLiteral("insert into SysTree(ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_NowLevel,ST_Path,ST_Order,"
                                     "ST_UseFlag) values (?,?,?,?,?,?,?,?)")),
         node);
    must(organize.prepare(QStringLiteral("insert into Organize(ST_ID,O_Name,O_Number) values (?,?,?)")), organize);
    must(post.prepare(QStringLiteral("insert into Post(ST_ID,P_Name,P_Number) values (?,?,?)")), post);
    must(root.prepare(QStringLiteral("update SysTree set ST_UseFlag=1 where ST_ID=?")), root);
    must(employee.prepare(QStringLiteral("insert into Employee(E_ID,E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post,E_Sex,"
                                         "E_Birthday,E_ComeTime,E_EduLevel) values (?,?,?,0,?,?,?,?,?,?,?)")),
         employee);
    must(empSys.prepare(QStringLiteral("insert into EmpSys(E_ID,ES_0,ES_1,ES_2,ES_3,ES_4,ES_5,ES_6,ES_7,ES_8,ES_9,ES_10,"
                                       "ES_Post) values (?,?,?,?,?,?,?,?,?,?,?,?,?)")),
         empSys);
    must(login.prepare(QStringLiteral("insert into UserTable(E_ID,U_Name) values (?,?)")), login);
    // The rights rows the fastest bare way: one insert from the catalogue per employee (26
    // single-row inserts each take about twice as long in total).
    must(right.prepare(QStringLiteral("insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) select ?,F_Name,F_Actions,"
                                      "case when F_Actions in (11,12,13) then -1 else 0 end from Functions")),
         right);

    // Units and posts draw from one counter, so their SysTree ids never collide and all units get
    // lower ids than any post.
    qint64 nextId = in.nextNodeId;
    std::vector<QString> unitPaths;
    std::vector<qint64> unitIds;
    // A unit is marked when it has a child unit or a post; the mark becomes ST_UseFlag, so a unit
    // with neither gets 0.
    std::vector<char> hasChildren(plan.units.size(), 0);
    for (const auto& u : plan.units)
        if (u.parent >= 0) hasChildren[u.parent] = 1;
    for (const auto& p : plan.posts) hasChildren[p.unit] = 1;
    // A unit's parent must come earlier in plan.units, because unitPaths[u.parent] is read before
    // this unit's path is pushed.
    for (std::size_t i = 0; i < plan.units.size(); ++i) {
        const auto& u = plan.units[i];
        const qint64 id = nextId++;
        const QString parent = u.parent < 0 ? in.rootPath : unitPaths[u.parent];
        // The path extends the parent's by the id and an underscore: parent path "1_" and id 42
        // give "1_42_".
        const QString path = parent + QString::number(id) + QLatin1Char('_');
        node.bindValue(0, id);
        node.bindValue(1, parent);
        node.bindValue(2, u.name);
        // ST_IDClass is 1 for units here and 2 for posts below.
        node.bindValue(3, 1);
        node.bindValue(4, u.level);
        node.bindValue(5, path);
        node.bindValue(6, id);
        node.bindValue(7, hasChildren[i] ? 1 : 0);
        must(node.exec(), node);
        organize.bindValue(0, id);
        organize.bindValue(1, u.name);
        // Zero-padded to four digits: i=0 gives "U0001", i=499 gives "U0500".
        organize.bindValue(2, QStringLiteral("U%1").arg(i + 1, 4, 10, QLatin1Char('0')));
        must(organize.exec(), organize);
        unitPaths.push_back(path);
        unitIds.push_back(id);
    }
    // The root is flagged only after all units hang under it.
    root.bindValue(0, in.rootId);
    must(root.exec(), root);

    std::vector<QString> postPaths;
    std::vector<qint64> postIds;
    for (std::size_t i = 0; i < plan.posts.size(); ++i) {
        const auto& p = plan.posts[i];
        const qint64 id = nextId++;
        const QString path = unitPaths[p.unit] + QString::number(id) + QLatin1Char('_');
        node.bindValue(0, id);
        node.bindValue(1, unitPaths[p.unit]);
        node.bindValue(2, p.name);
        node.bindValue(3, 2);
        // A post sits one level below its unit and is always a leaf, hence flag 0 further down.
        node.bindValue(4, plan.units[p.unit].level + 1);
        node.bindValue(5, path);
        node.bindValue(6, id);
        node.bindValue(7, 0);
        must(node.exec(), node);
        post.bindValue(0, id);
        post.bindValue(1, p.name);
        post.bindValue(2, QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0')));
        must(post.exec(), post);
        postPaths.push_back(path);
        postIds.push_back(id);
    }

    qint64 eId = in.nextEmployeeId;
    for (const auto& e : plan.employees) {
        const auto& p = plan.posts[e.post];
        const auto& u = plan.units[p.unit];
        employee.bindValue(0, eId);
        employee.bindValue(1, e.num);
        employee.bindValue(2, e.name);
        // E_Admin is -1 for unit heads and 0 for everyone else.
        employee.bindValue(3, e.head ? -1 : 0);
        employee.bindValue(4, u.name);
        employee.bindValue(5, p.name);
        employee.bindValue(6, e.sex);
        // Dates are stored as yyyy-MM-dd text.
        employee.bindValue(7, e.birthday.toString(QStringLiteral("yyyy-MM-dd")));
        employee.bindValue(8, e.comeTime.toString(QStringLiteral("yyyy-MM-dd")));
        employee.bindValue(9, e.eduLevel);
        must(employee.exec(), employee);

        // Ancestors straight from the chain of parents: root, then units from the top down.
        qint64 es[11] = {};
        // es[0] is the root, and es[k] is the unit at level k, found by walking parents upward: a
        // level-3 unit fills es[3], its parent es[2], its grandparent es[1]. Levels above 10 are
        // walked but not stored, and unfilled slots stay 0.
        es[0] = in.rootId;
        for (int k = u.level, at = p.unit; k >= 1 && at >= 0; --k, at = plan.units[at].parent)
            if (k <= 10) es[k] = unitIds[at];
        empSys.bindValue(0, eId);
        // ES_0 to ES_10 occupy bind positions 1 to 11; position 12 is the post.
        for (int k = 0; k < 11; ++k) empSys.bindValue(1 + k, es[k]);
        empSys.bindValue(12, postIds[e.post]);
        must(empSys.exec(), empSys);

        login.bindValue(0, eId);
        // The login name is the employee number.
        login.bindValue(1, e.num);
        must(login.exec(), login);
        right.bindValue(0, eId);
        // One statement copies every Functions row for this employee, granting -1 only to actions
        // 11, 12 and 13.
        must(right.exec(), right);
        ++eId;
    }
    if (!qdb.commit()) throw std::runtime_error(qdb.lastError().text().toStdString());
}

// Fingerprint of both runs: row counts per table plus the count of granted rights, so equal
// strings mean both sides wrote the same amounts.
QString rowCounts(db::Database& db) {
    QStringList parts;
    for (const char* t : {"SysTree", "Organize", "Post", "Employee", "EmpSys", "UserTable", "UserRight"})
        parts << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(
                     db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toLongLong());
    parts << QStringLiteral("granted=%1").arg(
        db.scalar(QStringLiteral("select count(*) from UserRight where UR_IsRight<>0")).toLongLong());
    return parts.join(QLatin1Char(' '));
}

// Ratio from the last completed BM_OrgGenerate, printed by main; it stays 0 when no iteration
// finished.
double g_lastRatio = 0;

// Each iteration builds two fresh databases and times the generator and the floor separately;
// building the fresh file is outside both timers.
void BM_OrgGenerate(benchmark::State& state) {
    const setup::OrgGeneratorParams params;
    double generatorSeconds = 0, floorSeconds = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        double gen = 0, flo = 0;
        QString genRows, floRows;
        auto runGenerator = [&] {
            auto f = freshDatabase();
            QElapsedTimer t;
            t.start();
            setup::generateOrganization(*f->db, params);
            gen = t.nsecsElapsed() / 1e9;
            genRows = rowCounts(*f->db);
        };
        auto runFloor = [&] {
            auto f = freshDatabase();
            const FloorInput in = floorInput(*f->db);
            QElapsedTimer t;
            t.start();
            writeFloor(f->db->qt(), params, in);
            flo = t.nsecsElapsed() / 1e9;
            floRows = rowCounts(*f->db);
        };
        // Alternate the order so neither side always gets the warmer page cache.
        if (n % 2 == 0) {
            runGenerator();
            runFloor();
        } else {
            runFloor();
            runGenerator();
        }
        // Unequal counts mean the two sides did not do the same work, so the comparison is
        // abandoned rather than reported.
        if (genRows != floRows) {
            state.SkipWithError(("row counts differ: " + genRows + " / " + floRows).toStdString().c_str());
            return;
        }
        // Only the generator's seconds become the iteration time that the benchmark library
        // reports; the floor shows up only in the counters.
        state.SetIterationTime(gen);
        generatorSeconds += gen;
        floorSeconds += flo;
        ++n;
    }
    // n stays 0 when the first iteration was skipped, which keeps the divisions below from
    // running.
    if (n == 0) return;
    state.counters["generator_ms"] = 1000 * generatorSeconds / n;
    state.counters["floor_ms"] = 1000 * floorSeconds / n;
    // A ratio of sums, not of averages: 6 s for the generator against 2 s for the floor over three
    // runs gives 3.0.
    state.counters["ratio"] = generatorSeconds / floorSeconds;
    state.counters["employees"] = params.employees;
    g_lastRatio = generatorSeconds / floorSeconds;
}
BENCHMARK(BM_OrgGenerate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The checker over the same organization, for scale: it must stay a few set-based reads.
void BM_CheckGeneratedOrganization(benchmark::State& state) {
    // The organization is generated once, outside the loop, so only the invariant check is timed.
    auto f = freshDatabase();
    setup::generateOrganization(*f->db, setup::OrgGeneratorParams{});
    for (auto _ : state) {
        const QStringList problems = setup::invariants::check(*f->db);
        if (!problems.isEmpty()) {
            state.SkipWithError(problems.front().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_CheckGeneratedOrganization)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only when at least one iteration completed and set the ratio.
    if (g_lastRatio > 0) std::printf("generator / floor = %.2f (must stay under 3)\n", g_lastRatio);
    return 0;
}
