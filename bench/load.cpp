// Several users at once against one PostgreSQL database.
//
//   bench_load --pg CONNINFO [--users 2,8,32] [--seconds 60] [--employees 10000] [--secured]
//
// With --secured the database is first made one whose logins are server roles with row
// policies (as `zelta-admin secure` does), and every simulated user connects as his own role,
// so the policies' cost shows in the figures. The administrator and the pay clerk stay on the
// owner's connection.
//
// On an empty database it first builds the organization (10,000 employees by default), a
// finished project with an account set whose pay is generated, and a running project whose
// every object has its table; a database that already holds them is reused. Then, for each N
// in --users, N simulated users work for --seconds: each its own thread, connection and login.
// Half are main evaluators (unit heads), half employees of theirs who evaluate themselves, so
// the two sides of a table meet. A main evaluator opens a table, saves scores and an opinion,
// audits it or reverses its audit; an employee saves and submits his self evaluation or his
// work summary. Meanwhile one administrator redesigns tables of the same objects (adds a
// table, re-saves one, deletes the added one) and one pay clerk deletes and regenerates the
// pay sheet of the finished project.
//
// Printed per N: operations per second, the 50th/99th percentile latency of a save, refusals
// (the program's own "changed by another user" answers) and errors (anything the database
// threw, which must be none). After each N the checks run: every text and score a user saved
// last is what the database holds (no lost update), no id is held twice, and the rules of
// `zelta-admin check` (object sums agree with their tables, among the rest) hold. The exit
// code is 1 when anything failed.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "common/Latencies.h"
#include "common/LoadOrganization.h"
#include "app/Login.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/TableDesign.h"
#include "db/Database.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/PayRun.h"
#include "setup/DemoCycle.h"
#include "setup/Invariants.h"
#include "setup/OrgGenerator.h"
#include "setup/ServerSecurity.h"

using namespace zelta;

namespace {

const QString kRunningName = QStringLiteral("负载测试进行中项目");
const QString kEndedName = QStringLiteral("负载测试已结束项目");
const QString kAccountSet = QStringLiteral("负载测试帐套");
const QString kPassword = QStringLiteral("load-test-1");
const QString kExtraTable = QStringLiteral("负载测试附加表");

struct Options {
    QString conn;
    std::vector<int> users = {2, 8, 32};
    int seconds = 60;
    int employees = 10000;
    bool secured = false;
};

std::optional<Options> parse(const QStringList& args) {
    Options o;
    o.conn = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELTA_TEST_PG"));
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--pg") && hasValue) {
            o.conn = args[++i];
        } else if (a == QLatin1String("--users") && hasValue) {
            o.users.clear();
            for (const QString& n : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (n.toInt() > 0) o.users.push_back(n.toInt());
        } else if (a == QLatin1String("--seconds") && hasValue) {
            o.seconds = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--employees") && hasValue) {
            o.employees = std::max(100, args[++i].toInt());
        } else if (a == QLatin1String("--secured")) {
            o.secured = true;
        } else {
            return std::nullopt;
        }
    }
    if (o.conn.isEmpty() || o.users.empty()) return std::nullopt;
    return o;
}

std::unique_ptr<db::Database> connect(const Options& o) {
    return db::Database::openPostgres(
        o.conn, QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELTA_DB_PASSWORD")));
}

qint64 projectNamed(db::Database& db, const QString& name) {
    return db.scalar(QStringLiteral("select EIF_ID from ExamItemFlow where EIF_Name=? and EIF_IsDel=0"),
                     {name})
        .toLongLong();
}

struct World {
    qint64 running = 0, ended = 0, eat = 0;
};

// Builds what the load works on, unless an earlier run left it.
World prepare(db::Database& db, const Options& o) {
    World w;
    if (db.tableExists(QStringLiteral("ExamItemFlow"))) {
        w.running = projectNamed(db, kRunningName);
        w.ended = projectNamed(db, kEndedName);
        w.eat = db.scalar(QStringLiteral("select EAT_ID from ExamAccTem where EAT_Name=?"), {kAccountSet})
                    .toLongLong();
        if (w.running && w.ended && w.eat) {
            std::printf("reusing the load-test data in %s\n", qPrintable(db.describe()));
            return w;
        }
        throw db::DbError(QStringLiteral("数据库里已有别的数据：请给负载测试一个空数据库"));
    }
    QElapsedTimer t;
    t.start();
    const setup::GeneratedOrg org = bench::buildLoadOrganization(db, o.employees, t);

    setup::FinishedProjectParams finished;
    finished.name = kEndedName;
    w.ended = setup::generateFinishedProject(db, org, finished).eifId;
    std::printf("finished project: %.1f s\n", t.elapsed() / 1000.0);

    // Pay: one level, an account set of four items holding every employee.
    const qint64 pl = pay::CreatePayLevel(db, QStringLiteral("负载测试级别")).id;
    db.exec(QStringLiteral("update EmpPay set EP_Mod=1.1,EP_Num=1000 where PL_ID=?"), {pl});
    w.eat = pay::CreateAccountSet(db, kAccountSet).id;
    for (int i = 0; i < 4; ++i) {
        const qint64 item = pay::AddPayItem(db, w.eat, QStringLiteral("工资项目%1").arg(i + 1)).id;
        pay::SavePayItemProperties(db, item, db::Money::fromCents(100000 + i * 100), 1 + i % 2);
    }
    std::vector<qint64> everyone(org.employeeIds.begin(), org.employeeIds.end());
    setup::cycle::require(pay::AddMembers(db, w.eat, pl, everyone), QStringLiteral("帐套员工"));

    // The running project: every object gets its table from the finished project's template.
    const qint64 em = db.scalar(QStringLiteral("select min(EM_ID) from ExamModel")).toLongLong();
    setup::cycle::DesignPeople people;
    people.topManager = org.headIds[0];
    people.topManagerName =
        db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {people.topManager}).toString();
    people.corrector = org.headIds[1];
    people.correctorName =
        db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {people.corrector}).toString();
    {
        const setup::cycle::UnsyncedCommits quick(db);
        w.running = setup::cycle::startNewProject(db, kRunningName, QDate(2026, 1, 1), QDate(2026, 12, 31));
        const int tables = setup::cycle::designTables(
            db, w.running, people, em, [em](bool, const QString&, const QString&) { return em; });
        std::printf("running project with %d tables: %.1f s\n", tables, t.elapsed() / 1000.0);
    }
    // The server's planner statistics, as its autovacuum would have them a minute later: the
    // plans of the evaluators' lists depend on them.
    db.exec(QStringLiteral("analyze"));
    return w;
}

// ---- what each simulated user records ----

using Clock = std::chrono::steady_clock;

struct Tally {
    std::map<QString, long> ops;  // by kind
    std::vector<double> saveMs;
    long refused = 0;
    std::vector<QString> errors;
    // What this user saved last, for the lost-update check: table -> text, item -> score.
    QHash<qint64, QString> texts;
    QHash<qint64, double> scores;
};

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct UserPlan {
    qint64 eId = 0;
    QString login;
    bool main = false;  // main evaluator, else self evaluator
};

// Runs one user's session until `deadline`.
void runUser(const Options& o, const UserPlan& plan, Clock::time_point deadline, unsigned seed,
             Tally& tally) {
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    auto error = [&](const QString& what) { tally.errors.push_back(plan.login + QStringLiteral("：") + what); };
    try {
        auto db = o.secured ? db::Database::openPostgres(db::roles::connInfoForLogin(o.conn, plan.login), kPassword)
                            : connect(o);
        const app::LoginCheck login = app::CheckLogin(*db, plan.login, kPassword);
        if (login.eId != plan.eId) {
            error(QStringLiteral("登录失败 ") + login.errorText);
            return;
        }
        const appraisal::EvaluatorRole role =
            plan.main ? appraisal::EvaluatorRole::Main : appraisal::EvaluatorRole::Self;
        long counter = 0;
        while (Clock::now() < deadline) try {
            // Open: the list, then one table and its items.
            auto t0 = Clock::now();
            const appraisal::EvalTableList list = appraisal::ListEvaluatorTables(*db, role, plan.eId);
            std::vector<qint64> ids;
            for (const auto& n : list.unitTables) ids.push_back(n.etId);
            for (const auto& n : list.employeeTables) ids.push_back(n.etId);
            if (ids.empty()) {
                error(QStringLiteral("没有考核表"));
                return;
            }
            const qint64 et = ids[rng() % ids.size()];
            const auto table = appraisal::ReadEvalTable(*db, et);
            if (!table) {
                ++tally.ops["open"];
                continue;  // deleted meanwhile by the administrator
            }
            const std::vector<appraisal::EvalItem> items = appraisal::ReadEvalItems(*db, et);
            ++tally.ops["open"];
            const QString text = QStringLiteral("%1 第%2次保存").arg(plan.login).arg(++counter);
            auto record = [&](const db::Outcome& out, const char* kind, bool isSave, auto&& onSuccess) {
                if (isSave) tally.saveMs.push_back(msSince(t0));
                ++tally.ops[kind];
                if (out.ok)
                    onSuccess();
                else
                    ++tally.refused;
            };

            if (plan.main) {
                appraisal::MainChanges ch;
                ch.adminIdea = text;
                if (!table->adminFlag)
                    for (const auto& it : items)
                        ch.scores.push_back({it.edId, static_cast<double>(50 + rng() % 51) * table->nowTotal / 100.0});
                t0 = Clock::now();
                record(appraisal::SaveMain(*db, et, plan.eId, table->adminFlag, ch), "save", true, [&] {
                    tally.texts[et] = text;
                    for (const auto& s : ch.scores) tally.scores[s.edId] = s.score;
                });
                if (!table->adminFlag && chance(60)) {
                    t0 = Clock::now();
                    record(appraisal::AuditTable(*db, et, plan.eId, false), "audit", false, [] {});
                } else if (table->adminFlag && chance(40)) {
                    t0 = Clock::now();
                    record(appraisal::ReverseAudit(*db, et, plan.eId, true), "reverse", false, [] {});
                }
            } else {
                appraisal::SelfChanges ch;
                ch.selfIdea = text;
                if (!table->adminFlag)
                    for (const auto& it : items)
                        ch.scores.push_back({it.edId, static_cast<double>(60 + rng() % 41) * table->nowTotal / 100.0});
                t0 = Clock::now();
                const db::Outcome saved = appraisal::SaveSelf(*db, et, plan.eId, table->adminFlag, ch);
                record(saved, "save", true, [&] {
                    tally.texts[et] = text;
                    for (const auto& s : ch.scores) tally.scores[-s.edId] = s.score;  // self side
                });
                if (saved.ok && !table->adminFlag && chance(50)) {
                    t0 = Clock::now();
                    record(appraisal::SubmitSelfEvaluation(*db, et, plan.eId, false), "submit", false, [] {});
                }
            }
        } catch (const db::DbError& e) {
            ++tally.ops["failed"];
            error(e.text());  // counted, and the user goes on as a user would
        }
    } catch (const db::DbError& e) {
        error(e.text());
    }
}

// The administrator: on the objects the users work on, adds a table, re-saves an existing
// one as it is, and deletes the added one again.
void runDesigner(const Options& o, const std::vector<qint64>& objects, Clock::time_point deadline,
                 unsigned seed, Tally& tally) {
    std::mt19937 rng(seed);
    try {
        auto db = connect(o);
        const auto tpl = db->selectOne(QStringLiteral("select EM_ID,EM_Name,EM_Total from ExamModel order by EM_ID"));
        const appraisal::TemplateChoice choice{tpl->id(QStringLiteral("EM_ID")), tpl->text(QStringLiteral("EM_Name")),
                                               tpl->number(QStringLiteral("EM_Total"))};
        while (Clock::now() < deadline) try {
            const qint64 eo = objects[rng() % objects.size()];
            const std::vector<appraisal::DesignTable> tables = appraisal::ListDesignTables(*db, eo);
            if (tables.empty()) continue;
            const appraisal::DesignTable& first = tables.front();
            // Add a table of weight 10 with the first table's evaluators.
            appraisal::DesignTable extra = appraisal::NewTable(eo);
            extra.name = kExtraTable;
            extra.power = 10;
            extra.acceptMan = first.acceptMan;
            extra.acceptName = first.acceptName;
            extra.adminMan = first.adminMan;
            extra.adminName = first.adminName;
            appraisal::DesignItemList items;
            appraisal::ApplyTemplate(*db, extra, items, choice);
            auto t0 = Clock::now();
            const appraisal::SaveResult added = appraisal::SaveTable(*db, extra, items, {}, {});
            tally.saveMs.push_back(msSince(t0));
            ++tally.ops["design"];
            if (!added.ok) {
                tally.errors.push_back(QStringLiteral("设计：") + added.message);
                continue;
            }
            // Re-save the first table as it stands.
            if (auto reopened = appraisal::OpenTable(*db, first.id)) {
                appraisal::DesignItemList firstItems;
                firstItems.load(*db, first.id);
                t0 = Clock::now();
                const appraisal::SaveResult resaved = appraisal::SaveTable(*db, *reopened, firstItems, {}, {});
                tally.saveMs.push_back(msSince(t0));
                ++tally.ops["design"];
                if (!resaved.ok) tally.errors.push_back(QStringLiteral("设计：") + resaved.message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 30));
            const db::Outcome gone = appraisal::DeleteTable(*db, added.etId);
            ++tally.ops["design"];
            if (!gone.ok) tally.errors.push_back(QStringLiteral("删除表：") + gone.message);
        } catch (const db::DbError& e) {
            tally.errors.push_back(QStringLiteral("设计：") + e.text());
        }
    } catch (const db::DbError& e) {
        tally.errors.push_back(QStringLiteral("设计：") + e.text());
    }
}

// The pay clerk: deletes the finished project's pay sheet and generates it again.
void runPayClerk(const Options& o, const World& w, Clock::time_point deadline, Tally& tally) {
    try {
        auto db = connect(o);
        while (Clock::now() < deadline) try {
            const qint64 run = pay::GetOrCreatePayRun(*db, w.ended, kEndedName);
            const db::Outcome cleared = pay::DeletePaySheet(*db, run, w.eat);
            if (!cleared.ok) tally.errors.push_back(QStringLiteral("删除工资表：") + cleared.message);
            const auto t0 = Clock::now();
            const pay::GenerateOutcome paid = pay::GeneratePay(*db, w.ended, kEndedName, w.eat);
            tally.saveMs.push_back(msSince(t0));
            ++tally.ops["pay"];
            if (!paid.ok) tally.errors.push_back(QStringLiteral("生成工资：") + paid.message);
        } catch (const db::DbError& e) {
            tally.errors.push_back(QStringLiteral("工资：") + e.text());
        }
    } catch (const db::DbError& e) {
        tally.errors.push_back(QStringLiteral("工资：") + e.text());
    }
}

// Picks N users: heads with the most tables to audit, and employees whose tables they audit.
std::vector<UserPlan> pickUsers(db::Database& db, const World& w, int n) {
    const db::Rows heads = db.select(
        QStringLiteral("select t.ET_AdminMan as E_ID, count(*) as n from ExamTable t "
                       "join ExamObject o on o.EO_ID=t.EO_ID "
                       "where o.EIF_ID=? and o.EO_Class=1 and t.ET_AcceptMan<>t.ET_AdminMan "
                       "group by t.ET_AdminMan order by count(*) desc, t.ET_AdminMan"),
        {w.running});
    std::vector<UserPlan> users;
    const int mains = std::max(1, n / 2);
    for (int i = 0; i < mains && i < static_cast<int>(heads.size()); ++i)
        users.push_back({heads[i].id(QStringLiteral("E_ID")), {}, true});
    // Employees of those heads, round robin over the heads.
    std::vector<std::vector<qint64>> staff(users.size());
    for (size_t h = 0; h < users.size(); ++h) {
        const db::Rows rows = db.select(
            QStringLiteral("select t.ET_AcceptMan from ExamTable t join ExamObject o on o.EO_ID=t.EO_ID "
                           "where o.EIF_ID=? and o.EO_Class=1 and t.ET_AdminMan=? and t.ET_AcceptMan<>? "
                           "order by t.ET_ID"),
            {w.running, users[h].eId, users[h].eId});
        for (const db::Row& r : rows) staff[h].push_back(r.id(QStringLiteral("ET_AcceptMan")));
    }
    for (int k = 0, added = 0; added < n - mains && k < 1000; ++k) {
        auto& pool = staff[static_cast<size_t>(k) % staff.size()];
        const size_t at = static_cast<size_t>(k) / staff.size();
        if (at < pool.size()) {
            users.push_back({pool[at], {}, false});
            ++added;
        }
    }
    for (UserPlan& u : users) {
        u.login = db.scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {u.eId}).toString();
        if (db::roles::active(db))
            db::inTransaction(db, [&] { db::roles::setLoginPassword(db, u.eId, kPassword, false); });
        else
            db.exec(QStringLiteral("update UserTable set U_Pwd=? where E_ID=?"), {db::hashPassword(kPassword), u.eId});
    }
    return users;
}

// What the database holds against what each user saved last.
QStringList lostUpdates(db::Database& db, const std::vector<UserPlan>& users, const std::vector<Tally>& tallies) {
    QStringList out;
    for (size_t i = 0; i < users.size(); ++i) {
        const Tally& t = tallies[i];
        const char* column = users[i].main ? "ET_AdminIdea" : "ET_SelfIdea";
        for (auto it = t.texts.cbegin(); it != t.texts.cend(); ++it) {
            const QVariant held = db.scalar(
                QStringLiteral("select %1 from ExamTable where ET_ID=?").arg(QLatin1String(column)), {it.key()});
            if (!held.isNull() && held.toString() != it.value())
                out << QStringLiteral("考核表 %1：%2 最后保存“%3”，库中为“%4”")
                           .arg(it.key())
                           .arg(users[i].login, it.value(), held.toString());
        }
        for (auto it = t.scores.cbegin(); it != t.scores.cend(); ++it) {
            const bool self = it.key() < 0;
            const QVariant held = db.scalar(
                QStringLiteral("select %1 from ExamData where ED_ID=?")
                    .arg(QLatin1String(self ? "ED_SelfRight" : "ED_AdminRight")),
                {std::abs(it.key())});
            if (!held.isNull() && std::fabs(held.toDouble() - it.value()) > 1e-6)
                out << QStringLiteral("指标 %1：%2 最后打分 %3，库中为 %4")
                           .arg(std::abs(it.key()))
                           .arg(users[i].login)
                           .arg(it.value())
                           .arg(held.toDouble());
        }
    }
    return out;
}

QStringList duplicateIds(db::Database& db) {
    QStringList out;
    const char* keys[][2] = {{"ExamTable", "ET_ID"}, {"ExamData", "ED_ID"}, {"ExamObject", "EO_ID"},
                             {"ExamEmpPayData", "EEPD_ID"}, {"ExamDataConsult", "EDC_ID"}};
    for (const auto& k : keys) {
        const int dups = db.scalar(QStringLiteral("select count(*) from (select %2 from %1 group by %2 "
                                                  "having count(*)>1) d")
                                       .arg(QLatin1String(k[0]), QLatin1String(k[1])))
                             .toInt();
        if (dups > 0) out << QStringLiteral("%1.%2 有 %3 个重复编号").arg(QLatin1String(k[0]), QLatin1String(k[1])).arg(dups);
    }
    const int doublePaid = db.scalar(QStringLiteral("select count(*) from (select EPN_ID,EAT_ID,E_ID,EAI_ID from "
                                                    "ExamEmpPayData group by EPN_ID,EAT_ID,E_ID,EAI_ID "
                                                    "having count(*)>1) d"))
                               .toInt();
    if (doublePaid > 0) out << QStringLiteral("%1 个工资项目被同一员工重复生成").arg(doublePaid);
    return out;
}

bool runRound(const Options& o, db::Database& db, const World& w, int n) {
    const std::vector<UserPlan> users = pickUsers(db, w, n);
    std::vector<qint64> objects;
    for (const UserPlan& u : users) {
        const db::Rows rows = db.select(
            QStringLiteral("select distinct t.EO_ID from ExamTable t join ExamObject o on o.EO_ID=t.EO_ID "
                           "where o.EIF_ID=? and (t.ET_AdminMan=? or t.ET_AcceptMan=?)"),
            {w.running, u.eId, u.eId});
        for (const db::Row& r : rows) objects.push_back(r.id(QStringLiteral("EO_ID")));
    }
    std::vector<Tally> tallies(users.size());
    Tally designer, clerk;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::seconds(o.seconds);
    {
        std::vector<std::thread> threads;
        for (size_t i = 0; i < users.size(); ++i)
            threads.emplace_back(runUser, std::cref(o), std::cref(users[i]), deadline,
                                 static_cast<unsigned>(1000 * n + i), std::ref(tallies[i]));
        threads.emplace_back(runDesigner, std::cref(o), std::cref(objects), deadline, 77u, std::ref(designer));
        threads.emplace_back(runPayClerk, std::cref(o), std::cref(w), deadline, std::ref(clerk));
        for (auto& t : threads) t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::map<QString, long> ops;
    std::vector<double> saves;
    long refused = 0;
    QStringList errors;
    for (const Tally& t : tallies) {
        for (const auto& [k, v] : t.ops) ops[k] += v;
        saves.insert(saves.end(), t.saveMs.begin(), t.saveMs.end());
        refused += t.refused;
        for (const QString& e : t.errors) errors << e;
    }
    for (const QString& e : designer.errors) errors << e;
    for (const QString& e : clerk.errors) errors << e;
    long total = 0;
    QStringList kinds;
    for (const auto& [k, v] : ops) {
        total += v;
        kinds << QStringLiteral("%1 %2").arg(k).arg(v);
    }
    std::printf("\nN=%d users (%zu main, %zu self) + 1 designer + 1 pay clerk, %.0f s\n", n,
                static_cast<size_t>(std::count_if(users.begin(), users.end(), [](const UserPlan& u) { return u.main; })),
                static_cast<size_t>(std::count_if(users.begin(), users.end(), [](const UserPlan& u) { return !u.main; })),
                seconds);
    std::printf("  evaluator operations: %ld (%s), %.1f ops/s\n", total, qPrintable(kinds.join(QStringLiteral(", "))),
                total / seconds);
    const bench::LatencySummary save = bench::summarize(saves);
    std::printf("  save latency: p50 %.1f ms, p99 %.1f ms over %zu saves\n", save.p50, save.p99, save.count);
    std::printf("  designer: %ld operations, p50 %.1f ms; pay clerk: %ld pay runs, p50 %.0f ms\n",
                designer.ops["design"], bench::percentile(designer.saveMs, 0.5), clerk.ops["pay"],
                bench::percentile(clerk.saveMs, 0.5));
    std::printf("  refused (changed by another user): %ld; errors: %lld\n", refused, static_cast<long long>(errors.size()));
    for (const QString& e : errors.mid(0, 10)) std::printf("    error: %s\n", qPrintable(e));

    QStringList problems = lostUpdates(db, users, tallies);
    problems << duplicateIds(db);
    problems << setup::invariants::check(db);
    std::printf("  check: %s\n", problems.isEmpty() ? "clean (no lost update, no duplicate id, no violation)"
                                                     : qPrintable(QStringLiteral("%1 problem(s)").arg(problems.size())));
    for (const QString& p : problems.mid(0, 15)) std::printf("    %s\n", qPrintable(p));
    std::fflush(stdout);
    return errors.isEmpty() && problems.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto o = parse(app.arguments());
    if (!o) {
        std::fprintf(stderr,
                     "usage: bench_load --pg CONNINFO [--users 2,8,32] [--seconds 60] [--employees 10000] [--secured]\n"
                     "       (or ZELTA_TEST_PG=CONNINFO; the server password from ZELTA_DB_PASSWORD)\n");
        return 2;
    }
    try {
        auto db = connect(*o);
        const World w = prepare(*db, *o);
        if (o->secured) {
            // The policies and their functions as this build has them (installing again
            // replaces them); the roles once.
            QElapsedTimer t;
            t.start();
            const bool first = !db::roles::active(*db);
            setup::security::install(*db);
            if (first) {
                const int n = setup::security::createRolesForExistingLogins(*db);
                db->exec(QStringLiteral("analyze"));
                std::printf("server roles for %d logins: ", n);
            }
            std::printf("row policies installed in %.1f s\n", t.elapsed() / 1000.0);
        }
        if (!o->secured && db::roles::active(*db))
            throw db::DbError(QStringLiteral("该数据库的登录名已是服务器角色：请加 --secured"));
        bool ok = true;
        for (int n : o->users) ok = runRound(*o, *db, w, n) && ok;
        return ok ? 0 : 1;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "bench_load: %s\n", qPrintable(e.text()));
        return 1;
    }
}
