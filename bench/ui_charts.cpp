// The employee comparison chart at organization scale, offscreen: the bars of 64 to 10,000
// employees shown in the chart panel and painted once (the window's first screen), shown with
// every bar in view, and printed as the report's chart pages to PDF. Time and the memory the
// chart holds afterwards should grow no faster than the bar count.
//
//   bench_ui_charts
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/ReportDocument.h"
#include "analysis/ui/SlotChartView.h"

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
    return 0;
}
