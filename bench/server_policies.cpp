// What the server's row policies cost: the same operations run on a PostgreSQL database whose
// logins are roles, once on the owner's connection (table owners pass the policies by) and
// once on the evaluator's own role, in a project of 2,000 employee objects with two tables
// of five items each. Needs a server: ZELTA_TEST_PG="host=... port=... dbname=... user=..."
// names one where the user may create databases and roles.
//
//   bench_server_policies [--benchmark_filter=Audit]
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <memory>
#include <vector>

#include "appraisal/MainEvaluation.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "org/Permissions.h"
#include "setup/ServerSecurity.h"
#include "setup/ShippedRows.h"

using namespace zelta;

namespace {

constexpr int kObjects = 2000;

struct Server {
    QString serverInfo, info, dbName;
    std::unique_ptr<db::Database> owner;
    std::unique_ptr<db::Database> evaluator;  // the main evaluator's own role
    qint64 evaluatorId = 0;
    std::vector<qint64> openTables;
    size_t nextOwner = 0, nextRole = 0;

    ~Server() {
        evaluator.reset();
        if (qEnvironmentVariableIsSet("ZELTA_BENCH_KEEP")) return;  // to look into it afterwards
        if (owner) setup::security::dropRoles(*owner);
        owner.reset();
        if (!dbName.isEmpty()) {
            auto admin = db::Database::openPostgres(serverInfo, QStringLiteral("bench"));
            admin->exec(QStringLiteral("drop database if exists %1 with (force)").arg(dbName));
        }
    }
};

std::unique_ptr<Server>& server() {
    static std::unique_ptr<Server> s;
    return s;
}

Server* setUp() {
    auto& s = server();
    if (s) return s.get();
    const QString serverInfo = qEnvironmentVariable("ZELTA_TEST_PG");
    if (serverInfo.isEmpty()) return nullptr;
    s = std::make_unique<Server>();
    s->serverInfo = serverInfo;
    s->dbName = QStringLiteral("zb_policies_%1").arg(QCoreApplication::applicationPid());
    {
        auto admin = db::Database::openPostgres(serverInfo, QStringLiteral("bench"));
        admin->exec(QStringLiteral("drop database if exists %1").arg(s->dbName));
        admin->exec(QStringLiteral("create database %1").arg(s->dbName));
    }
    s->info = QString(serverInfo).replace(QRegularExpression(QStringLiteral("dbname=\\S+")),
                                          QStringLiteral("dbname=") + s->dbName);
    s->owner = db::Database::openPostgres(s->info, QStringLiteral("bench"));
    db::Database& d = *s->owner;
    db::schema::create(d);
    setup::security::install(d);
    qint64 evaluator = 0;
    db::inTransaction(d, [&] {
        setup::shipped::fillInitialRows(d, QStringLiteral("基准公司"));
        evaluator = setup::shipped::createAdministrator(d, QStringLiteral("m001"), QStringLiteral("Bench-1"),
                                                        QStringLiteral("主评人"), QStringLiteral("考核部"),
                                                        QStringLiteral("主管岗"))
                        .eId;
    });
    // An ordinary evaluator: only the rights every login gets, personal scope.
    org::SetActionRights(d, {evaluator}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
                         false);
    org::SetDataScope(d, {evaluator}, 1);
    s->evaluatorId = evaluator;
    db::inTransaction(d, [&] {
        const qint64 eif = d.insertReturning(
            QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag) values (?,?,?,1)"),
            {QStringLiteral("基准考核"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")},
            QStringLiteral("EIF_ID"));
        auto object = d.prepare(QStringLiteral(
            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag) values (?,1,?,100,-1) "
            "returning EO_ID"));
        auto table = d.prepare(QStringLiteral(
            "insert into ExamTable(EO_ID,ET_Name,ET_NowTotal,ET_Power,ET_AcceptMan,ET_AdminMan,ET_SelfFlag,ET_SelfSum,"
            "ET_AdminFlag,ET_AdminSum,ET_Sum) values (?,?,100,?,?,?,-1,80,?,?,?) returning ET_ID"));
        auto item = d.prepare(QStringLiteral(
            "insert into ExamData(ET_ID,ED_ExamContent,ED_Point,ED_SelfRight,ED_SelfPoint,ED_AdminRight,ED_AdminPoint) "
            "values (?,?,20,80,16,85,17)"));
        for (int i = 0; i < kObjects; ++i) {
            const qint64 eo = object.executeReturningId({eif, i + 1000});
            for (int t = 0; t < 2; ++t) {
                const bool audited = t == 0;
                // Half the objects are the evaluator's: the policies must pick them out.
                const qint64 main = i % 2 == 0 ? evaluator : 7;
                const qint64 et = table.executeReturningId({eo, QStringLiteral("表%1").arg(t), audited ? 60 : 40,
                                                            i + 1000, main, audited ? -1 : 0, audited ? 85 : 0,
                                                            audited ? 85 : 0});
                for (int k = 0; k < 5; ++k) item.execute({et, QStringLiteral("指标%1").arg(k)});
                if (!audited && main == evaluator) s->openTables.push_back(et);
            }
        }
    });
    d.exec(QStringLiteral("analyze"));
    s->evaluator = db::Database::openPostgres(db::roles::connInfoForLogin(s->info, QStringLiteral("m001")),
                                              QStringLiteral("Bench-1"));
    return s.get();
}

// The server, or nothing after marking the benchmark skipped.
Server* serverFor(benchmark::State& state) {
    Server* s = setUp();
    if (!s) state.SkipWithError("ZELTA_TEST_PG not set");
    return s;
}

// Audits the evaluator's open tables one after another (each computes its object's scores).
void Audit(benchmark::State& state, bool asOwnRole) {
    Server* s = serverFor(state);
    if (!s) return;
    db::Database& d = asOwnRole ? *s->evaluator : *s->owner;
    size_t& next = asOwnRole ? s->nextRole : s->nextOwner;
    for (auto _ : state) {
        if (next >= s->openTables.size() / 2) {
            state.SkipWithError("no open table left");
            break;
        }
        // The owner audits the first half, the role the second.
        const size_t k = asOwnRole ? s->openTables.size() / 2 + next : next;
        ++next;
        const db::Outcome o = appraisal::AuditTable(d, s->openTables[k], s->evaluatorId, false);
        if (!o) state.SkipWithError(o.message.toStdString().c_str());
    }
}

// Lists the evaluator's tables of the current project, as the main evaluation window does.
void List(benchmark::State& state, bool asOwnRole) {
    Server* s = serverFor(state);
    if (!s) return;
    db::Database& d = asOwnRole ? *s->evaluator : *s->owner;
    for (auto _ : state) benchmark::DoNotOptimize(appraisal::ListMainTables(d, s->evaluatorId));
}

void AuditAsOwner(benchmark::State& state) { Audit(state, false); }
void AuditAsOwnRole(benchmark::State& state) { Audit(state, true); }
void ListAsOwner(benchmark::State& state) { List(state, false); }
void ListAsOwnRole(benchmark::State& state) { List(state, true); }

}  // namespace

BENCHMARK(AuditAsOwner)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(AuditAsOwnRole)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(ListAsOwner)->Unit(benchmark::kMillisecond);
BENCHMARK(ListAsOwnRole)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server().reset();
    return 0;
}
