// The staff window on the 10,000-employee organization, offscreen, until the grid has painted
// its first screen: "载 入" on the level-1 unit with the most staff below it, and the list of
// everyone under the root (the window offers no 载 入 on the root itself, so that list is
// opened on the window's own model) to show ten thousand rows in the grid.
//
//   bench_ui_staff_window
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffListModel.h"
#include "org/StaffListSource.h"
#include "org/ui/TfrmEmpInfo.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"
#include "widgets/FrozenTableView.h"

using namespace zelta;

namespace {

double g_loadMs = 0, g_rootMs = 0;
int g_rows = 0, g_rootRows = 0;

void BM_StaffWindowLoad(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = db::Database::createSqlite(dir.filePath(QStringLiteral("staff.db")),
                                         QStringLiteral("bench"));
    db::schema::create(*db);
    db::inTransaction(*db,
                      [&] { setup::shipped::fillInitialRows(*db, QStringLiteral("基准公司")); });
    const setup::GeneratedOrg org = setup::generateOrganization(*db, setup::OrgGeneratorParams{});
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
        w.staffList().open(org::StaffListSource::ofNode(org.rootId, org::RootNode, 0));
        w.setCurrentRow(0);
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
    return 0;
}
