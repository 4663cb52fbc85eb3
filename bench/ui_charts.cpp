// The employee comparison at organization scale, offscreen.
//
// BM_EmployeeComparisonChart: the bars of 64 to 10,000 employees shown in the chart panel and
// painted once (the window's first screen), shown with every bar in view, and printed as the
// report's chart pages to PDF. Time and the memory the chart holds afterwards should grow no
// faster than the bar count.
//
// BM_EmployeeCompareWindow: the whole window on the 10,000-employee organization with three
// ended projects: "对 比" on a unit of about a thousand employees and on the root, until the
// grid is filled and the chart tab painted.
//
//   bench_ui_charts
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/ReportDocument.h"
#include "analysis/ui/SlotChartView.h"
#include "analysis/ui/TQ_frmEmpCompare.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using namespace zelta::analysis;

namespace {

struct Figures {
    double showMs = 0, allMs = 0, printMs = 0;
    double heldKb = 0;
    int pages = 0;
};
std::map<int, Figures> g_figures;

QStringList names(int n) {
    QStringList out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out << QStringLiteral("员工%1").arg(i + 1, 5, 10, QLatin1Char('0'));
    return out;
}

QList<double> averages(int n) {
    QList<double> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out << 55 + (i * 37 % 450) / 10.0 + 0.15;
    return out;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_EmployeeComparisonChart(benchmark::State& state) {
    const int n = int(state.range(0));
    ChartPanel chart;
    chart.resize(1280, 600);
    chart.show();
    QApplication::processEvents();
    QImage screen(chart.size(), QImage::Format_ARGB32_Premultiplied);
    // once unmeasured, so that font and glyph caches are filled before
    chart.showBars(QStringLiteral("预热"), QStringLiteral("分"), names(n), averages(n));
    chart.render(&screen);
    Figures f;
    int runs = 0;
    for (auto _ : state) {
        chart.clearChart();
        QApplication::processEvents();
        const size_t before = heapInUse();
        QElapsedTimer t;
        t.start();
        // the names and averages as the window gathers them from its result rows
        chart.showBars(QStringLiteral("总部 员工 3 次考核对比分析图"),
                       QStringLiteral("3 次考核平均得分"), names(n), averages(n));
        chart.render(&screen);
        f.showMs += t.nsecsElapsed() / 1e6;
        f.heldKb += (double(heapInUse()) - double(before)) / 1024;
        t.restart();
        chart.slotView()->showAll();
        chart.render(&screen);
        f.allMs += t.nsecsElapsed() / 1e6;
        ++runs;
    }
    f.showMs /= runs;
    f.allMs /= runs;
    f.heldKb /= runs;

    // The report's chart pages alone, to PDF.
    ReportData report;
    report.title = QStringLiteral("员工考核结果对比分析");
    report.columns = {{QStringLiteral("员工姓名"), 30}};
    report.charts << ReportChart{ReportChart::Kind::Bars,
                                 QStringLiteral("总部 员工 3 次考核对比分析图"),
                                 QStringLiteral("多次考核均分"), names(n), averages(n)};
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    report.writePdf(dir.filePath(QStringLiteral("chart.pdf")));
    f.printMs = t.nsecsElapsed() / 1e6;
    f.pages = report.pageCount();

    g_figures[n] = f;
    state.counters["bars"] = n;
    state.counters["show_ms"] = f.showMs;
    state.counters["all_ms"] = f.allMs;
    state.counters["held_kB"] = f.heldKb;
    state.counters["print_ms"] = f.printMs;
    state.counters["pages"] = f.pages;
}
BENCHMARK(BM_EmployeeComparisonChart)
    ->Arg(64)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

struct WindowFigures {
    int rows = 0;
    double ms = 0;
};
std::map<int, WindowFigures> g_window;

struct Organization {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
    qint64 unit = 0;  // the level-1 unit whose staff comes nearest a thousand
};

Organization& organization() {
    static std::unique_ptr<Organization> o = [] {
        auto x = std::make_unique<Organization>();
        x->db = db::Database::createSqlite(x->dir.filePath(QStringLiteral("compare.db")),
                                           QStringLiteral("bench"));
        db::Database& db = *x->db;
        db::schema::create(db);
        db::inTransaction(db,
                          [&] { setup::shipped::fillInitialRows(db, QStringLiteral("基准公司")); });
        x->org = setup::generateOrganization(db, setup::OrgGeneratorParams{});
        // three ended projects, every employee with a final score spread over 40..100
        db::inTransaction(db, [&] {
            for (int p = 1; p <= 3; ++p) {
                const qint64 eif = db.insertReturning(
                    QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,"
                                   "EIF_NowFlag,EIF_IfOld,EIF_IsDel) values (?,?,?,0,1,0)"),
                    {QStringLiteral("2025年第%1期考核").arg(p), QDate(2025, p, 1),
                     QDate(2025, p, 28)},
                    QStringLiteral("EIF_ID"));
                db.exec(QStringLiteral(
                            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_BeginFlag,"
                            "EO_NowPower,EO_EndFlag,EO_SelfSum,EO_AdminSum,EO_AdminEdit,EO_Sum,"
                            "EO_CMDName,EO_IfOneNo,EO_AdminMan) select ?,1,E_ID,-1,100,-1,0,0,0,"
                            "((E_ID*37+?)%61)+40.25,'合格',0,0 from Employee"),
                        {eif, p});
            }
        });
        int best = 1 << 30;
        for (const auto& u : x->org.units) {
            if (u.level != 1) continue;
            const int n =
                db.scalar(QStringLiteral("select count(*) from EmpSys where ES_1=?"), {u.id})
                    .toInt();
            if (std::abs(n - 1000) < std::abs(best - 1000)) {
                best = n;
                x->unit = u.id;
            }
        }
        return x;
    }();
    return *o;
}

// Arg 0: the unit of about a thousand employees; 1: the root, everyone.
void BM_EmployeeCompareWindow(benchmark::State& state) {
    Organization& o = organization();
    const qint64 node = state.range(0) == 0 ? o.unit : o.org.rootId;
    TQ_frmEmpCompare w(*o.db, Viewer{o.org.employeeIds.front(), 3});
    w.resize(1280, 800);
    w.show();
    w.checkAllButton()->click();
    w.resultTabs()->setCurrentWidget(w.chart());
    w.tree()->setCurrentItem(w.tree()->itemFor(node));
    QApplication::processEvents();
    WindowFigures f;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        w.runButton()->click();
        w.repaint();
        QApplication::processEvents();
        f.ms += t.nsecsElapsed() / 1e6;
        ++runs;
    }
    f.rows = w.grid()->rowCount();
    f.ms /= runs;
    g_window[f.rows] = f;
    state.counters["employees"] = f.rows;
    state.counters["window_ms"] = f.ms;
}
BENCHMARK(BM_EmployeeCompareWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [n, f] : g_figures)
        std::printf(
            "%6d bars: shown and painted %.1f ms, all in view %.1f ms, held %.0f kB, "
            "printed %d pages in %.0f ms\n",
            n, f.showMs, f.allMs, f.heldKb, f.pages, f.printMs);
    if (g_figures.count(1000) && g_figures.count(10000)) {
        const Figures& a = g_figures[1000];
        const Figures& b = g_figures[10000];
        std::printf(
            "10,000 against 1,000 bars: time x%.1f, memory x%.1f; 10,000 bars under a "
            "second: %s\n",
            b.showMs / a.showMs, b.heldKb / a.heldKb, b.showMs < 1000 ? "yes" : "NO");
    }
    for (const auto& [rows, f] : g_window)
        std::printf("compare window: %d employees compared, listed and charted in %.0f ms\n", rows,
                    f.ms);
    return 0;
}
