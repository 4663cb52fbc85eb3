// Many browsers at once against zelta-web, on the organization of 10,000 employees.
//
//   bench_web_load (--sqlite PATH | --pg CONNINFO) [--clients 50,200] [--seconds 20]
//                  [--employees 10000] [--threads 8] [--secured [--pooled]]
//
// On a new SQLite file (or an empty server database) it builds the organization and a running
// project whose every object has its table; an earlier run's data is reused. With --secured
// (server only) the logins become server roles with row policies, and the pages connect as
// each user's own role; with --pooled as well, through one service role's connections that act
// for each request's user. The server runs in this process on a free port of 127.0.0.1; each
// client is a thread with its own HTTP connection and session, an employee with a table to
// evaluate: it opens his worklist, opens his table, and saves scores and a work summary, over
// and over. Printed per number of clients: requests per second and the 50th/99th percentile
// latency per page. Afterwards every client's last saved summary must be in the database
// (nothing lost) and the rules of `zelta-admin check` must hold; the exit code is 1 otherwise.
#include <httplib.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "common/Latencies.h"
#include "common/LoadOrganization.h"
#include "appraisal/EvaluationTables.h"
#include "db/Database.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "setup/DemoCycle.h"
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"
#include "setup/ServerSecurity.h"
#include "web/WebServer.h"

using namespace zelta;

namespace {

// Name of the running project that marks an earlier run's data: prepare reuses the database only
// when a project of this name has EIF_NowFlag 1.
const QString kRunningName = QStringLiteral("网页负载测试项目");
// pickClients resets each picked login to this password before every round, so runClient can log
// in with it.
const QString kPassword = QStringLiteral("web-load-1");
// Used to create and open the SQLite file and handed to the server's settings; server databases
// take their password from ZELTA_DB_PASSWORD instead.
const QString kDbPassword = QStringLiteral("web-load-db");

// The defaults match the usage text; parse guarantees that exactly one of sqlite and pg is set.
struct Options {
    QString sqlite, pg;
    std::vector<int> clients = {50, 200};
    int seconds = 20;
    int employees = 10000;
    int threads = 8;
    bool secured = false;
    bool pooled = false;
};

// args[0] is the program and is skipped. An unknown argument, or a value option given last with
// nothing after it, falls to the final else and yields nullopt, which main turns into the usage
// text and exit code 2.
std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool v = i + 1 < args.size();
        if (a == QLatin1String("--sqlite") && v) o.sqlite = args[++i];
        else if (a == QLatin1String("--pg") && v) o.pg = args[++i];
        else if (a == QLatin1String("--clients") && v) {
            // A given list replaces the defaults; non-positive and non-numeric entries are
            // dropped, so "0,abc,100" gives {100}, while "0" alone leaves the list empty and is
            // rejected below.
            o.clients.clear();
            // SkipEmptyParts lets "50,,200" give 50 and 200.
            for (const QString& n : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (n.toInt() > 0) o.clients.push_back(n.toInt());
        } else if (a == QLatin1String("--seconds") && v) o.seconds = std::clamp(args[++i].toInt(), 1, 600);
        else if (a == QLatin1String("--employees") && v) o.employees = std::max(100, args[++i].toInt());
        else if (a == QLatin1String("--threads") && v) o.threads = std::clamp(args[++i].toInt(), 1, 64);
        else if (a == QLatin1String("--secured")) o.secured = true;
        else if (a == QLatin1String("--pooled")) o.pooled = true;
        else return std::nullopt;
    }
    // Both paths empty, or both set, compare equal and are refused; --secured needs a server, and
    // --pooled needs --secured.
    if (o.sqlite.isEmpty() == o.pg.isEmpty() || o.clients.empty() || (o.secured && o.pg.isEmpty()) ||
        (o.pooled && !o.secured))
        return std::nullopt;
    return o;
}

// The owner connection builds the data, picks and resets the clients and checks the results after
// each round.
std::unique_ptr<db::Database> openOwner(const Options& o) {
    if (!o.pg.isEmpty()) return db::Database::openPostgres(o.pg, qEnvironmentVariable("ZELTA_DB_PASSWORD"));
    // Only the file's creation is wanted here: the returned handle is dropped at once, and the
    // file is then opened like one from an earlier run.
    if (!QFileInfo::exists(o.sqlite)) db::Database::createSqlite(o.sqlite, kDbPassword).reset();
    return db::Database::openSqlite(o.sqlite, kDbPassword);
}

// Returns the running project's EIF_ID. With no ExamItemFlow table everything is built; with the
// marked project the data is reused; any other existing data throws DbError, which main prints
// before exiting with 1.
qint64 prepare(db::Database& db, const Options& o) {
    if (db.tableExists(QStringLiteral("ExamItemFlow"))) {
        // A missing row converts to 0, which the test below reads as no earlier run.
        const qint64 p = db.scalar(QStringLiteral("select EIF_ID from ExamItemFlow where EIF_Name=? and EIF_NowFlag=1"), {kRunningName}).toLongLong();
        if (p) {
            // Reused data is brought to the current schema before the server touches it.
            db::schema::upgrade(db);
            std::printf("reusing the load-test data in %s\n", qPrintable(db.describe()));
            return p;
        }
        throw db::DbError(QStringLiteral("数据库里已有别的数据：请给负载测试一个空数据库"));
    }
    QElapsedTimer t;
    t.start();
    // t runs from here on, so every timing printed below is cumulative.
    const setup::GeneratedOrg org = bench::buildLoadOrganization(db, o.employees, t);
    setup::FinishedProjectParams finished;
    finished.name = QStringLiteral("网页负载测试往期项目");
    // A finished project is generated before the running one.
    setup::generateFinishedProject(db, org, finished);
    // The smallest model id: the lambda below returns it whatever it is asked, so every designed
    // table uses this one model.
    const qint64 em = db.scalar(QStringLiteral("select min(EM_ID) from ExamModel")).toLongLong();
    setup::cycle::DesignPeople people;
    // The first two heads of the generated organization become top manager and corrector, so at
    // least two heads are needed.
    people.topManager = org.headIds[0];
    people.topManagerName = db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {people.topManager}).toString();
    people.corrector = org.headIds[1];
    people.correctorName = db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {people.corrector}).toString();
    qint64 running = 0;
    {
        // quick lives only for this block, which covers starting the project and designing its
        // tables.
        const setup::cycle::UnsyncedCommits quick(db);
        // The project spans from 30 days ago to 30 days ahead, so today falls inside it.
        running = setup::cycle::startNewProject(db, kRunningName, QDate::currentDate().addDays(-30), QDate::currentDate().addDays(30));
        const int tables = setup::cycle::designTables(db, running, people, em,
                                                      [em](bool, const QString&, const QString&) { return em; });
        std::printf("running project with %d tables: %.1f s\n", tables, t.elapsed() / 1000.0);
    }
    // PostgreSQL ANALYZE refreshes planner statistics after the bulk inserts.
    if (db.isPostgres()) db.exec(QStringLiteral("analyze"));
    // On reused data that already has active roles, the roles are not installed a second time.
    if (o.secured && !db::roles::active(db)) {
        setup::security::install(db);
        setup::security::createRolesForExistingLogins(db);
        std::printf("logins made server roles: %.1f s\n", t.elapsed() / 1000.0);
    }
    return running;
}

// One simulated browser: a login, the table that employee evaluates himself, and that table's item
// ids to score.
struct Client {
    QString login;
    qint64 etId = 0;
    std::vector<qint64> items;
};

// Walks the running project's employee-object tables not yet audited in ET_ID order and takes up
// to n distinct logins; fewer come back when there are not enough.
std::vector<Client> pickClients(db::Database& db, qint64 running, int n) {
    std::vector<Client> out;
    for (const db::Row& r : db.select(
             QStringLiteral("select t.ET_ID,u.U_Name,u.E_ID from ExamTable t join ExamObject o on o.EO_ID=t.EO_ID "
                            "join UserTable u on u.E_ID=t.ET_AcceptMan where o.EIF_ID=? and o.EO_Class=1 and "
                            "t.ET_AdminFlag=0 order by t.ET_ID"),
             {running})) {
        if (static_cast<int>(out.size()) >= n) break;
        // Only the first table (lowest ET_ID) per login is kept, so no two clients share a user;
        // the scan over out is linear per row.
        if (std::any_of(out.begin(), out.end(), [&](const Client& c) { return c.login == r.text(QStringLiteral("U_Name")); })) continue;
        Client c;
        c.login = r.text(QStringLiteral("U_Name"));
        c.etId = r.id(QStringLiteral("ET_ID"));
        for (const auto& it : appraisal::ReadEvalItems(db, c.etId)) c.items.push_back(it.edId);
        const qint64 eId = r.id(QStringLiteral("E_ID"));
        // With active roles the password is set on the login's role inside a transaction;
        // otherwise only UserTable's hash changes. This runs in every round.
        if (db::roles::active(db))
            db::inTransaction(db, [&] { db::roles::setLoginPassword(db, eId, kPassword, false); });
        else
            db.exec(QStringLiteral("update UserTable set U_Pwd=? where E_ID=?"), {db::hashPassword(kPassword), eId});
        out.push_back(std::move(c));
    }
    return out;
}

using Clock = std::chrono::steady_clock;

// Each client thread writes only its own Tally; round reads them after join, so no lock is needed.
struct Tally {
    // Milliseconds per request, keyed by page label, failures included.
    std::map<std::string, std::vector<double>> ms;  // by page
    long errors = 0;
    // The last summary a save acknowledged with 303; it stays empty when no save succeeded, and
    // round then skips the loss check for that client.
    QString lastSummary;
};

// Keeps the name=value part of the Set-Cookie header, e.g. "sid=abc; HttpOnly" gives "sid=abc"; a
// failed request gives an empty string.
std::string cookieOf(const httplib::Result& r) {
    const std::string c = r ? r->get_header_value("Set-Cookie") : std::string();
    return c.substr(0, c.find(';'));
}

// Returns the value of the page's first csrf field, or empty when the page has none.
std::string csrfOf(const std::string& body) {
    const std::string key = "name=\"csrf\" value=\"";
    const size_t at = body.find(key);
    if (at == std::string::npos) return {};
    // The length is the closing quote's position minus the position where the value starts.
    return body.substr(at + key.size(), body.find('"', at + key.size()) - at - key.size());
}

// Logs in, waits until every client has, then works until the deadline.
void runClient(int port, const Client& c, int index, std::latch& loggedIn, std::latch& startGate,
               const Clock::time_point& start, int seconds, Tally& tally) {
    // Each client has its own keep-alive connection to the in-process server.
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    // A 60-second read timeout lets slow answers under load count as latency rather than as
    // errors.
    http.set_read_timeout(60, 0);
    auto login = http.Post("/login", httplib::Params{{"name", c.login.toStdString()}, {"password", kPassword.toStdString()}});
    const std::string cookie = cookieOf(login);
    // The count comes down before the result is checked, so a failed login cannot leave round
    // waiting forever; such a client still waits at the gate, then counts one error and stops.
    loggedIn.count_down();
    startGate.wait();
    // A successful login answers with a 303 redirect and a session cookie.
    if (!login || login->status != 303 || cookie.empty()) {
        ++tally.errors;
        return;
    }
    // t0 is written by round before the gate opens, and the latch orders that write before this
    // read.
    const auto deadline = start + std::chrono::seconds(seconds);
    const httplib::Headers h{{"Cookie", cookie}};
    // Seeded from the index, so each client's score sequence repeats from run to run but differs
    // between clients.
    std::mt19937 rng(static_cast<unsigned>(index) * 7919u);
    const std::string self = "/self?et=" + std::to_string(c.etId);
    // n counts this client's iterations and goes into the summary text.
    for (long n = 0; Clock::now() < deadline; ++n) {
        // Records the elapsed time even for failed or timed-out calls.
        auto timed = [&](const char* page, auto&& call) {
            const auto t0 = Clock::now();
            auto r = call();
            tally.ms[page].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            return r;
        };
        auto w = timed("worklist", [&] { return http.Get("/worklist", h); });
        // A failed worklist counts as an error but the iteration goes on; a failed table page
        // skips the save, since the form needs its csrf value.
        if (!w || w->status != 200) ++tally.errors;
        auto s = timed("open table", [&] { return http.Get(self.c_str(), h); });
        if (!s || s->status != 200) {
            ++tally.errors;
            continue;
        }
        // Unique per client and iteration: client 3 in iteration 12 saves text ending in "3-12".
        const QString summary = QStringLiteral("负载测试 %1-%2").arg(index).arg(n);
        httplib::Params form{{"csrf", csrfOf(s->body)}, {"et", std::to_string(c.etId)}, {"do", "save"}, {"held", "0"},
                             {"summary", summary.toStdString()}};
        // Each score is 60 + rng() % 40, so between 60 and 99.
        for (qint64 ed : c.items) form.emplace("s" + std::to_string(ed), std::to_string(60 + rng() % 40));
        auto saved = timed("save", [&] { return http.Post("/self", h, form); });
        // Only a 303 answer counts as saved and becomes the summary the database must hold
        // afterwards.
        if (saved && saved->status == 303)
            tally.lastSummary = summary;
        else
            ++tally.errors;
    }
}

// One measured run with n clients against a fresh server; true only when no request failed, no
// acknowledged save is missing and the invariant check is clean.
bool round(const Options& o, db::Database& owner, qint64 running, int n) {
    const std::vector<Client> clients = pickClients(owner, running, n);
    web::WebOptions wo;
    // Port 0 lets bind take a free port, which the clients read through server.port().
    wo.port = 0;
    wo.threads = o.threads;
    web::DbSource::Settings s;
    if (o.pg.isEmpty()) {
        s.sqlitePath = o.sqlite;
        s.dbPassword = kDbPassword;
    } else {
        s.connInfo = o.pg;
        s.dbPassword = qEnvironmentVariable("ZELTA_DB_PASSWORD");
        // With --secured the owner's user= is cut from the connection string, e.g. "host=h
        // user=owner dbname=d" loses "user=owner", so pages connect as each user's own role.
        if (o.secured) s.connInfo.remove(QRegularExpression(QStringLiteral("\\buser=\\S+")));
        if (o.pooled) {
            // A service role of this database's own, with a password made for this run.
            s.serviceRole = owner.scalar(QStringLiteral("select current_database()")).toString() + QStringLiteral("_web");
            // A fresh password in every round.
            s.servicePassword = db::generatePassword();
            setup::security::install(owner);  // the roles' functions of this program's version
            setup::security::admitServiceRole(owner, s.serviceRole, s.servicePassword);
        }
    }
    web::WebServer server(wo, s);
    // The database is prepared before bind, as at zelta-web's start.
    server.database().prepare();  // as zelta-web does at its start
    QString error;
    if (!server.bind(&error)) {
        std::printf("%s\n", qPrintable(error));
        return false;
    }
    // The server runs on its own thread until stop below.
    std::thread serving([&] { server.run(); });
    // A short pause after starting run on its thread, before the clients connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<Tally> tallies(clients.size());
    // Counts one per client; with no clients the wait returns at once.
    std::latch loggedIn(static_cast<std::ptrdiff_t>(clients.size()));
    std::latch startGate(1);
    Clock::time_point t0;
    std::vector<std::thread> threads;
    // tallies and clients are sized before the threads start, so the references handed over stay
    // valid.
    for (size_t i = 0; i < clients.size(); ++i)
        threads.emplace_back(runClient, server.port(), std::cref(clients[i]), static_cast<int>(i), std::ref(loggedIn),
                             std::ref(startGate), std::cref(t0), o.seconds, std::ref(tallies[i]));
    // Every client logged in: the clock starts for all of them at once.
    loggedIn.wait();
    // Set after every login and before the gate opens, so logins count neither in the time nor in
    // requests per second.
    t0 = Clock::now();
    startGate.count_down();
    for (auto& t : threads) t.join();
    // Measured to the last join, so it can exceed o.seconds while requests in flight finish.
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    // The server stops only after every client has finished; the checks below then read through
    // the owner connection.
    server.stop();
    serving.join();

    std::map<std::string, std::vector<double>> all;
    long errors = 0, requests = 0;
    for (const Tally& t : tallies) {
        errors += t.errors;
        for (const auto& [page, v] : t.ms) {
            all[page].insert(all[page].end(), v.begin(), v.end());
            // Requests are the timed worklist, table and save calls of all clients, failures
            // included.
            requests += static_cast<long>(v.size());
        }
    }
    std::printf("\n%d clients, %.0f s (the logins before not counted): %.0f requests/s, %ld errors\n", n, seconds,
                static_cast<double>(requests) / seconds, errors);
    // One latency line per page, in the map's alphabetical order.
    for (const auto& [page, v] : all) bench::printLatencyLine(page.c_str(), v);
    int lost = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        if (tallies[i].lastSummary.isEmpty()) continue;
        // A save counts as lost when the table's stored self idea differs from the last summary
        // its client saw acknowledged.
        if (appraisal::ReadEvalTable(owner, clients[i].etId)->selfIdea != tallies[i].lastSummary) ++lost;
    }
    const QStringList problems = setup::invariants::check(owner);
    std::printf("  lost saves: %d; check: %s\n", lost, problems.isEmpty() ? "no violations" : qPrintable(problems.join(QStringLiteral("; "))));
    return errors == 0 && lost == 0 && problems.isEmpty();
}

}  // namespace

// Exits with 2 on bad arguments, 1 on a database error or a failed round, and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto o = parse(app.arguments());
    if (!o) {
        std::fprintf(stderr,
                     "usage: bench_web_load (--sqlite PATH | --pg CONNINFO) [--clients 50,200] [--seconds 20] "
                     "[--employees 10000] [--threads 8] [--secured [--pooled]]\n");
        return 2;
    }
    try {
        auto owner = openOwner(*o);
        const qint64 running = prepare(*owner, *o);
        bool ok = true;
        // round stands first in the expression, so every client count runs even after an earlier
        // round failed.
        for (int n : o->clients) ok = round(*o, *owner, running, n) && ok;
        return ok ? 0 : 1;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "bench_web_load: %s\n", qPrintable(e.text()));
        return 1;
    }
}
