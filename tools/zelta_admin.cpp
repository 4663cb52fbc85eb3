// zelta-admin: creates, fills and checks databases over the same core as the program.
//   zelta-admin create PATH --admin-login LOGIN --admin-password PASSWORD
//   zelta-admin demo PATH
//   zelta-admin check PATH
// "--pg 'host=... port=... dbname=... user=...'" names a PostgreSQL database in place of PATH;
// its password, like the file's, comes from the setting (ZELTA_DB_PASSWORD or ZeltaDB.ini).
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "app/AppConfig.h"
#include "db/Database.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"
#include "setup/NewDatabase.h"
#include "db/Schema.h"
#include "db/ShippedRows.h"
#include "db/Transaction.h"

using namespace zelta;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "usage:\n"
             "  zelta-admin create (PATH | --pg CONNINFO) --admin-login LOGIN --admin-password PASSWORD\n"
             "  zelta-admin demo (PATH | --pg CONNINFO)\n"
             "  zelta-admin check (PATH | --pg CONNINFO)\n";
    err().flush();
    return 2;
}

struct Args {
    QString command, path, pg, login, password;
};

bool parse(const QStringList& a, Args* args) {
    if (a.size() < 2) return false;
    args->command = a.at(1);
    for (int i = 2; i < a.size(); ++i) {
        const QString& k = a.at(i);
        auto next = [&](QString* into) {
            if (i + 1 >= a.size()) return false;
            *into = a.at(++i);
            return true;
        };
        if (k == QLatin1String("--pg")) {
            if (!next(&args->pg)) return false;
        } else if (k == QLatin1String("--admin-login")) {
            if (!next(&args->login)) return false;
        } else if (k == QLatin1String("--admin-password")) {
            if (!next(&args->password)) return false;
        } else if (!k.startsWith(QLatin1String("--")) && args->path.isEmpty()) {
            args->path = k;
        } else {
            return false;
        }
    }
    return !args->path.isEmpty() != !args->pg.isEmpty();  // exactly one target
}

// A new database at the target, with the schema laid; refuses to overwrite anything.
std::unique_ptr<db::Database> createTarget(const Args& a) {
    const QString password = app::AppConfig::databasePassword();
    std::unique_ptr<db::Database> d;
    if (!a.pg.isEmpty()) {
        d = db::Database::openPostgres(a.pg, password);
        if (d->tableExists(QStringLiteral("ZeltaMeta")) || d->tableExists(QStringLiteral("Employee")))
            throw db::DbError(QStringLiteral("目标数据库中已有本系统的表，不会覆盖"));
    } else {
        d = db::Database::createSqlite(a.path, password);
    }
    db::schema::create(*d);
    return d;
}

std::unique_ptr<db::Database> openTarget(const Args& a) {
    const QString password = app::AppConfig::databasePassword();
    auto d = a.pg.isEmpty() ? db::Database::openSqlite(a.path, password)
                            : db::Database::openPostgres(a.pg, password);
    db::schema::upgrade(*d);
    return d;
}

int runCreate(const Args& a) {
    if (a.login.isEmpty() && a.password.isEmpty()) {
        err() << "create needs --admin-login and --admin-password\n";
        return 2;
    }
    // The same rule as the program's first start: what the login window would trim away is
    // refused here rather than stored.
    const QString problem = setup::adminCredentialsProblem(a.login, a.password);
    if (!problem.isEmpty()) {
        err() << "zelta-admin: " << problem << "\n";
        return 2;
    }
    QString described;
    if (a.pg.isEmpty()) {
        setup::createDatabaseFile({a.path, app::AppConfig::databasePassword(), setup::NewDatabaseKind::Empty,
                                   a.login, a.password, QString()});
        described = QFileInfo(a.path).absoluteFilePath();
    } else {
        auto d = createTarget(a);
        db::inTransaction(*d, [&] {
            db::shipped::fillInitialRows(*d, QStringLiteral("我的公司"));
            db::shipped::createAdministrator(*d, a.login, a.password, QStringLiteral("系统管理员"),
                                             QStringLiteral("系统管理部"), QStringLiteral("系统管理员"));
        });
        described = d->describe();
    }
    out() << "created " << described << "\n";
    out() << "administrator login: " << a.login << "\n";
    return 0;
}

int runDemo(const Args& a) {
    QStringList lines;
    QString described;
    if (a.pg.isEmpty()) {
        // Built in a temporary file and renamed into place: an interrupted run leaves nothing.
        lines = setup::createDatabaseFile({a.path, app::AppConfig::databasePassword(), setup::NewDatabaseKind::Demo,
                                           QString(), QString(), QString()})
                    .logins;
        described = QFileInfo(a.path).absoluteFilePath();
    } else {
        auto d = createTarget(a);
        lines = setup::demo::fill(*d).lines;
        described = d->describe();
    }
    out() << "created demo database " << described << "\n";
    for (const auto& l : lines) out() << "demo login: " << l << "\n";
    return 0;
}

int runCheck(const Args& a) {
    auto d = openTarget(a);
    const QStringList problems = setup::invariants::check(*d);
    for (const QString& p : problems) out() << p << "\n";
    if (problems.isEmpty()) {
        out() << "check: no violations in " << d->describe() << "\n";
        return 0;
    }
    out() << "check: " << problems.size() << " violation(s)\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Args a;
    if (!parse(app.arguments(), &a)) return usage();
    try {
        if (a.command == QLatin1String("create")) return runCreate(a);
        if (a.command == QLatin1String("demo")) return runDemo(a);
        if (a.command == QLatin1String("check")) return runCheck(a);
    } catch (const db::DbError& e) {
        err() << "zelta-admin: " << e.text() << "\n";
        return 3;
    }
    return usage();
}
