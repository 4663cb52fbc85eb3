// The staff window on the 10,000-employee organization, offscreen, until the grid has painted
// its first screen: "载 入" on the level-1 unit with the most staff below it, and "载 入" on
// the root to show everyone, ten thousand rows, in the grid.
//
// The permission window (权限管理) on the same organization: opening it (the whole tree),
// "载 入" on the root, then each filter in turn on the root's list, until the grid has painted:
// a right (考核流程管理), a data scope (本机构), no password yet, the suspended staff and a
// text typed into the find field. The floor is the bare id query of the root list plus one
// page of its columns.
//
//   bench_ui_staff_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "org/PagedRows.h"
#include "org/PathTree.h"
#include "org/UserList.h"
#include "org/StaffListModel.h"
#include "org/StaffListSource.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmRight.h"
#include "org/ui/UserListModel.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"
#include "widgets/FrozenTableView.h"
#include "widgets/PathTreeView.h"

using namespace zelta;

namespace {

double g_loadMs = 0, g_rootMs = 0;
int g_rows = 0, g_rootRows = 0;

struct Organization {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
};

Organization& organization() {
    static std::unique_ptr<Organization> o = [] {
        auto f = std::make_unique<Organization>();
        f->db = db::Database::createSqlite(f->dir.filePath(QStringLiteral("staff.db")),
                                           QStringLiteral("bench"));
        db::schema::create(*f->db);
        db::inTransaction(
            *f->db, [&] { setup::shipped::fillInitialRows(*f->db, QStringLiteral("基准公司")); });
        f->org = setup::generateOrganization(*f->db, setup::OrgGeneratorParams{});
        // Some of everything the permission filters look for: every tenth employee may run
        // the project flow, every seventh has own-organization scope, every fifth a password,
        // and fifty are suspended.
        auto& db = *f->db;
        db::inTransaction(db, [&] {
            db.exec(QStringLiteral("update UserRight set UR_IsRight=? where F_Actions=9 and "
                                   "E_ID % 10 = 0"),
                    {db::yesNo(true)});
            db.exec(QStringLiteral("update UserTable set UR_DBRight=2,UR_DBRightName='本机构' "
                                   "where E_ID % 7 = 0"));
            db.exec(QStringLiteral("update UserTable set U_Pwd='x' where E_ID % 5 = 0"));
            db.exec(QStringLiteral("update Employee set E_State=1 where E_ID in (select E_ID from "
                                   "Employee order by E_ID limit 50)"));
        });
        return f;
    }();
    return *o;
}

void BM_StaffWindowLoad(benchmark::State& state) {
    Organization& o = organization();
    db::Database* db = o.db.get();
    const setup::GeneratedOrg& org = o.org;
    // The level-1 unit with the most staff below it.
    qint64 biggest = 0;
    int most = -1;
    for (const auto& u : org.units) {
        if (u.level != 1) continue;
        const int n =
            db->scalar(QStringLiteral("select count(*) from EmpSys where ES_1=?"), {u.id}).toInt();
        if (n > most) {
            most = n;
            biggest = u.id;
        }
    }
    org::TfrmEmpInfo w(*db, 3, 0);
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        w.selectNode(biggest);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.LoadCmdClick();
        w.grid()->repaint();
        QApplication::processEvents();
        total += t.nsecsElapsed() / 1e6;
        ++n;
    }
    g_rows = w.staffList().rowCount();
    g_loadMs = total / n;
    state.counters["rows"] = g_rows;
    state.counters["load_ms"] = g_loadMs;

    double rootTotal = 0;
    for (int i = 0; i < 10; ++i) {
        w.selectNode(biggest);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.selectNode(org.rootId);
        w.LoadCmdClick();
        w.grid()->repaint();
        QApplication::processEvents();
        rootTotal += t.nsecsElapsed() / 1e6;
    }
    g_rootRows = w.staffList().rowCount();
    g_rootMs = rootTotal / 10;
    state.counters["root_rows"] = g_rootRows;
    state.counters["root_ms"] = g_rootMs;
}
BENCHMARK(BM_StaffWindowLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Milliseconds of `step` until the permission window's grid has painted.
template <class Step>
double timed(org::TfrmRight& w, Step&& step) {
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    step();
    w.staffGrid()->repaint();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

struct PermissionStep {
    const char* name;
    double ms = 0;
    int rows = 0;
};
std::vector<PermissionStep> g_permission;
double g_permissionOpenMs = 0, g_permissionFloorMs = 0;

void BM_PermissionWindow(benchmark::State& state) {
    Organization& o = organization();
    const int rounds = 5;
    std::vector<PermissionStep> steps = {{"open the window"}, {"root 载 入"},
                                         {"right 考核流程管理"}, {"scope 本机构"},
                                         {"no password yet"},    {"suspended"},
                                         {"find text \"1\""}};
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            std::unique_ptr<org::TfrmRight> w;
            QElapsedTimer t;
            t.start();
            w = std::make_unique<org::TfrmRight>(*o.db);
            w->resize(1280, 800);
            w->show();
            QApplication::processEvents();
            steps[0].ms += t.nsecsElapsed() / 1e6;
            w->tree()->setCurrentItem(w->tree()->itemFor(o.org.rootId));
            auto* m = w->staffModel();
            auto rows = [&](int i) { steps[i].rows = m->rowCount(); };
            steps[1].ms += timed(*w, [&] { w->loadButton()->click(); });
            rows(1);
            // With ZELTA_SHOTS_DIR set, the window at the root is saved there, for looking at.
            if (round == 0 && !qEnvironmentVariableIsEmpty("ZELTA_SHOTS_DIR"))
                w->grab().save(qEnvironmentVariable("ZELTA_SHOTS_DIR") +
                               QStringLiteral("/permission-root-10000.png"));
            steps[2].ms += timed(*w, [&] {
                const int i = w->rightFilter()->findData(9);
                w->rightFilter()->setCurrentIndex(i);
                emit w->rightFilter()->activated(i);
            });
            rows(2);
            steps[3].ms += timed(*w, [&] {
                w->rightFilter()->setCurrentIndex(0);
                const int i = w->scopeFilter()->findData(2);
                w->scopeFilter()->setCurrentIndex(i);
                emit w->scopeFilter()->activated(i);
            });
            rows(3);
            w->scopeFilter()->setCurrentIndex(0);
            steps[4].ms += timed(*w, [&] { w->noPasswordFilter()->setChecked(true); });
            rows(4);
            {
                const QSignalBlocker quiet(w->noPasswordFilter());
                w->noPasswordFilter()->setChecked(false);
            }
            steps[5].ms += timed(*w, [&] { w->suspendedFilter()->setChecked(true); });
            rows(5);
            {
                const QSignalBlocker quiet(w->suspendedFilter());
                w->suspendedFilter()->setChecked(false);
            }
            steps[6].ms += timed(*w, [&] {
                w->findEdit()->setText(QStringLiteral("1"));
                emit w->findEdit()->returnPressed();
            });
            rows(6);
        }
    }
    for (auto& s : steps) s.ms /= rounds * state.iterations();
    g_permission = steps;
    for (const auto& s : steps) state.counters[s.name] = s.ms;

    // The floor: the root list's ids and one page of its columns by bare prepared statements.
    double floor = 0;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(o.db->qt());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select E_ID from V_User where E_State=0 and E_ID in (select "
                                 "E_ID from EmpSys where ES_0=?) order by E_ID"));
        q.bindValue(0, o.org.rootId);
        q.exec();
        QList<qint64> ids;
        while (q.next()) ids << q.value(0).toLongLong();
        QStringList marks;
        for (int k = 0; k < org::PagedRows::kPageSize && k < ids.size(); ++k) marks << QStringLiteral("?");
        QSqlQuery page(o.db->qt());
        page.setForwardOnly(true);
        page.prepare(org::userColumnsSelect().arg(marks.join(QLatin1Char(','))));
        for (int k = 0; k < marks.size(); ++k) page.bindValue(k, ids[k]);
        page.exec();
        while (page.next())
            for (int c = 0; c <= org::kUserColumns; ++c) benchmark::DoNotOptimize(page.value(c));
        floor += t.nsecsElapsed() / 1e6;
    }
    g_permissionFloorMs = floor / 10;
    state.counters["floor_ms"] = g_permissionFloorMs;
}
BENCHMARK(BM_PermissionWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_loadMs > 0)
        std::printf(
            "staff window: %d rows of a unit in %.1f ms, %d rows under the root in %.1f ms; under "
            "a "
            "second: %s\n",
            g_rows, g_loadMs, g_rootRows, g_rootMs,
            g_loadMs < 1000 && g_rootMs < 1000 ? "yes" : "NO");
    for (const PermissionStep& s : g_permission)
        std::printf("permission window: %-20s %8.1f ms  %5d rows%s\n", s.name, s.ms, s.rows,
                    g_permissionFloorMs > 0 && s.rows > 0
                        ? qPrintable(QStringLiteral("  (%1 x floor %2 ms)")
                                         .arg(s.ms / g_permissionFloorMs, 0, 'f', 1)
                                         .arg(g_permissionFloorMs, 0, 'f', 1))
                        : "");
    return 0;
}
