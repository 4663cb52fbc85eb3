// The bar and line charts of the analysis windows: the value axis, marks that stay readable
// however many there are, hover texts, zoom, and the printed chart in parts with its names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/ReportDocument.h"
#include "analysis/ui/SlotChartImages.h"
#include "analysis/ui/SlotChartView.h"
#include "widgets/ScriptedPrompter.h"

using namespace zelta::analysis;

namespace {

QStringList names(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("员工%1").arg(i + 1);
    return out;
}

QList<double> scores(int n) {
    QList<double> out;
    for (int i = 0; i < n; ++i) out << 60 + (i * 7 % 40) + 0.15;
    return out;
}

// The chart as shown kept for looking at when ZELTA_CHART_PNG_DIR names a folder.
void keepPicture(ChartPanel& chart, const QString& name) {
    const QString dir = qEnvironmentVariable("ZELTA_CHART_PNG_DIR");
    if (!dir.isEmpty()) EXPECT_TRUE(chart.grab().save(QDir(dir).filePath(name)));
}

// The bars of a saved picture, counted along a row just above their feet: the lowest row that
// is mostly in colour (names and numbers are written in black).
int barsIn(const QImage& image) {
    const auto coloured = [](QRgb c) {
        return std::abs(qRed(c) - qGreen(c)) > 8 || std::abs(qGreen(c) - qBlue(c)) > 8;
    };
    const auto colouredIn = [&](int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) n += coloured(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    int feet = image.height() - 1;
    while (feet > 0 && colouredIn(feet) < image.width() / 4) --feet;
    int bars = 0;
    bool inBar = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool c = coloured(image.pixel(x, feet - 3));
        if (c && !inBar) ++bars;
        inBar = c;
    }
    return bars;
}

}  // namespace

TEST(ChartAxis, ScoresKeepTheZeroToHundredScale) {
    struct Case {
        QList<double> values;
        double bottom, top;
    };
    const Case cases[] = {
        {{}, 0, 100},
        {{85.15, 91.7, 99.99}, 0, 100},  // averages past 91 no longer stretch the axis
        {{0, 100}, 0, 100},
        {{112.5}, 0, 125},  // a corrected score above 100 widens it to a round step
        {{-5, 50}, -25, 100},
    };
    for (const Case& c : cases) {
        const ValueAxis a = valueAxisFor(c.values);
        EXPECT_EQ(a.bottom, c.bottom) << c.values.size();
        EXPECT_EQ(a.top, c.top) << c.values.size();
        // whole steps from bottom to top
        const double steps = (a.top - a.bottom) / a.step;
        EXPECT_DOUBLE_EQ(steps, std::round(steps));
    }
}

// Many bars: each keeps a slot wide enough for its value written across; the chart scrolls to
// reach them, names and values show on hover, and zoom brings them all into view.
TEST(ChartView, ManyBarsStayReadableAndReachable) {
    for (int n : {64, 1000, 10000}) {
        SCOPED_TRACE(n);
        ChartPanel chart;
        chart.resize(1000, 520);
        chart.show();
        chart.showBars(QStringLiteral("总部 员工 3 次考核对比分析图"),
                       QStringLiteral("3 次考核平均得分"), names(n), scores(n));
        QApplication::processEvents();
        SlotChartView* view = chart.slotView();
        const SlotChartPainter* painter = view->painter();
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(chart.markCount(), n);
        EXPECT_EQ(painter->axis().top, 100);
        EXPECT_EQ(painter->valueMode(view->slotWidth()), SlotChartPainter::TextMode::Across);
        EXPECT_NE(painter->labelMode(view->slotWidth()), SlotChartPainter::TextMode::Hidden);
        keepPicture(chart, QStringLiteral("chart-%1.png").arg(n));

        // The last bar is reached by scrolling; the mark under the pointer names itself.
        QScrollBar* bar = view->horizontalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        const QRectF plot = painter->plotRect(
            QRectF(view->viewport()->rect()).adjusted(4, 4, -4, -4), view->slotWidth());
        const QPoint lastCentre(int(plot.right() - view->slotWidth() / 2), int(plot.center().y()));
        EXPECT_EQ(view->markAt(lastCentre), n - 1);
        EXPECT_EQ(view->hoverText(n - 1),
                  QStringLiteral("员工%1：%2").arg(n).arg(scores(n).back(), 0, 'f', 2));

        // "0" shows every bar at once.
        QTest::keyClick(view, Qt::Key_0);
        keepPicture(chart, QStringLiteral("chart-%1-all.png").arg(n));
        EXPECT_LE(view->slotWidth() * n, plot.width() + 1);
        EXPECT_EQ(bar->maximum(), 0);
        EXPECT_NEAR(view->markAt(QPoint(int(plot.right()) - 1, int(plot.center().y()))), n - 1,
                    std::max(1.0, 2 / view->slotWidth()));
    }
}

// Names wider than their slot wrap over a few lines under it, never cut; the hover text
// names them whole.
TEST(ChartView, LongNamesWrapUnderTheirBars) {
    QStringList units;
    for (int i = 0; i < 40; ++i)
        units << QStringLiteral("研发中心第%1事业部软件开发组").arg(i + 1)
              << QStringLiteral("销售%1部").arg(i + 1);
    ChartPanel chart;
    chart.resize(1000, 520);
    chart.show();
    chart.showBars(QStringLiteral("总部 3 次考核对比分析图"), QStringLiteral("3 次考核平均得分"),
                   units, scores(int(units.size())));
    QApplication::processEvents();
    SlotChartView* view = chart.slotView();
    EXPECT_EQ(view->painter()->labelMode(view->slotWidth()), SlotChartPainter::TextMode::Turned);
    EXPECT_EQ(view->painter()->valueMode(view->slotWidth()), SlotChartPainter::TextMode::Across);
    EXPECT_EQ(view->hoverText(0), QStringLiteral("研发中心第1事业部软件开发组：60.15"));
    keepPicture(chart, QStringLiteral("chart-long-names.png"));
}

// Ctrl+wheel zooms about the pointer: the bar under it stays under it.
TEST(ChartView, WheelZoomKeepsTheMarkUnderThePointer) {
    ChartPanel chart;
    chart.resize(900, 480);
    chart.show();
    chart.showBars(QStringLiteral("图"), QStringLiteral("分"), names(500), scores(500));
    QApplication::processEvents();
    SlotChartView* view = chart.slotView();
    view->horizontalScrollBar()->setValue(2000);
    const QPoint at(450, 200);
    const int before = view->markAt(at);
    ASSERT_GE(before, 0);
    const double slot = view->slotWidth();
    QWheelEvent out(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &out);
    EXPECT_LT(view->slotWidth(), slot);
    EXPECT_TRUE(view->zoomed());
    EXPECT_NEAR(view->markAt(at), before, 1);
    // a plain wheel scrolls sideways
    const int scrolled = view->horizontalScrollBar()->value();
    QWheelEvent down(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_GT(view->horizontalScrollBar()->value(), scrolled);
}

// A line chart goes through the same painter; a pie stays a pie.
TEST(ChartView, LineAndPieShowTheirMarks) {
    ChartPanel chart;
    chart.resize(700, 400);
    chart.showLine(QStringLiteral("张三 3 次考核统计分析图"), QStringLiteral(" 考核得分"),
                   {QStringLiteral("一季度"), QStringLiteral("二季度"), QStringLiteral("三季度")},
                   {70.5, 88.25, 93});
    EXPECT_EQ(chart.markCount(), 3);
    EXPECT_EQ(chart.title(), QStringLiteral("张三 3 次考核统计分析图"));
    EXPECT_EQ(chart.slotView()->data().kind, SlotChartData::Kind::Line);
    keepPicture(chart, QStringLiteral("chart-line.png"));
    chart.showPie(QStringLiteral("分布"), {QStringLiteral("优秀"), QStringLiteral("合格")}, {2, 3});
    EXPECT_EQ(chart.markCount(), 2);
    EXPECT_EQ(chart.title(), QStringLiteral("分布"));
}

// A printed chart of many bars comes in parts of equal size that together hold every bar once,
// each narrow enough for its names and values; one part when they fit.
TEST(ChartPrint, LongChartsPrintInPartsHoldingEveryBar) {
    for (int n : {10, 64, 1000}) {
        SCOPED_TRACE(n);
        ReportData d;
        d.charts << ReportChart{ReportChart::Kind::Bars, QStringLiteral("图"), QStringLiteral("分"),
                                names(n), scores(n)};
        d.charts << ReportChart{
            ReportChart::Kind::Pie, QStringLiteral("饼"), {}, names(3), {1, 2, 3}};
        const QList<ReportData::ChartPiece> pieces = d.chartPieces();
        ASSERT_GE(pieces.size(), 2);
        int next = 0, most = 0, least = n;
        for (const ReportData::ChartPiece& p : pieces) {
            if (p.chart != 0) continue;
            EXPECT_EQ(p.first, next);
            next += p.count;
            most = std::max(most, p.count);
            least = std::min(least, p.count);
        }
        EXPECT_EQ(next, n);
        EXPECT_LE(most - least, 1);
        EXPECT_LE(most, 45);
        EXPECT_EQ(pieces.back().chart, 1);
        EXPECT_EQ(pieces.back().count, 3);
        if (n == 10) EXPECT_EQ(pieces.size(), 2);
    }
}

// "保存为图片" keeps the whole chart, not the part scrolled into view: every bar, with its value
// written across and its name under it. A chart too long for one picture of at most
// SlotChartImages::kMaxWidth pixels comes in parts of equal size that hold every bar once.
TEST(ChartPictures, SavedPicturesHoldEveryBar) {
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("ZELTA_CHART_PNG_DIR");
    for (int n : {12, 1000}) {
        SCOPED_TRACE(n);
        ChartPanel chart;
        chart.resize(1000, 520);
        chart.show();
        chart.showBars(QStringLiteral("总部 员工 3 次考核对比分析图"),
                       QStringLiteral("3 次考核平均得分"), names(n), scores(n));
        QApplication::processEvents();
        const QString path = QDir(keep.isEmpty() ? dir.path() : keep)
                                 .filePath(QStringLiteral("saved-%1.png").arg(n));
        QString error;
        const QStringList files = chart.savePictures(path, &error);
        ASSERT_FALSE(files.isEmpty()) << error.toStdString();
        EXPECT_EQ(files, chart.picturePaths(path));
        if (n == 12) EXPECT_EQ(files, QStringList{path});
        int bars = 0, most = 0, least = n;
        for (const QString& file : files) {
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << file.toStdString();
            EXPECT_LE(image.width(), SlotChartImages::kMaxWidth);
            const int here = barsIn(image);
            bars += here;
            most = std::max(most, here);
            least = std::min(least, here);
        }
        EXPECT_EQ(bars, n);
        EXPECT_LE(most - least, 1);

        // Wide enough for every value written across and every name.
        const SlotChartImages pictures(chart.slotView()->data(), chart.slotView()->font(), 0, 520);
        EXPECT_EQ(pictures.parts(), files.size());
        const SlotChartPainter painter(chart.slotView()->data(), chart.slotView()->font());
        EXPECT_EQ(painter.valueMode(pictures.slotWidth()), SlotChartPainter::TextMode::Across);
        EXPECT_NE(painter.labelMode(pictures.slotWidth()), SlotChartPainter::TextMode::Hidden);
    }
}

// Through the menu entry: the user names one file; the parts are saved beside it under
// numbered names, and he is told so. Parts that would replace files ask first.
TEST(ChartPictures, SavingInPartsSaysWhereTheyWent) {
    QTemporaryDir dir;
    zelta::widgets::ScriptedPrompter prompter;
    ChartPanel chart;
    chart.resize(1000, 520);
    chart.show();
    chart.showBars(QStringLiteral("对比分析图"), QStringLiteral("平均得分"), names(1000),
                   scores(1000));
    QApplication::processEvents();
    const QString path = dir.filePath(QStringLiteral("对比"));
    const QStringList parts = chart.picturePaths(path + QStringLiteral(".png"));
    ASSERT_GT(parts.size(), 1);
    EXPECT_EQ(parts.first(), dir.filePath(QStringLiteral("对比-1.png")));
    prompter.answerFile(path);
    chart.saveAs();
    EXPECT_TRUE(prompter.lastText().startsWith(
        QStringLiteral("图表共 1000 项，一张图片放不下，已分为 %1 张图片保存：").arg(parts.size())))
        << prompter.lastText().toStdString();
    for (const QString& p : parts) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".png")));

    // Again: the parts are there, and "否" keeps them as they are.
    const QDateTime before = QFileInfo(parts.last()).lastModified();
    prompter.clear();
    prompter.answerFile(path + QStringLiteral(".png"));
    prompter.answerNo();
    QTest::qWait(20);
    chart.saveAs();
    EXPECT_TRUE(prompter.texts().value(1).contains(QStringLiteral("是否替换")))
        << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(QFileInfo(parts.last()).lastModified(), before);
    EXPECT_EQ(prompter.unanswered(), 0);

    // Stopped half way (取消 on the progress): nothing of it stays.
    const QString stopped = dir.filePath(QStringLiteral("stopped.png"));
    int told = 0;
    EXPECT_TRUE(chart
                    .savePictures(stopped, nullptr,
                                  [&](int done, int total) {
                                      EXPECT_EQ(total, parts.size());
                                      told = done;
                                      return done < 2;
                                  })
                    .isEmpty());
    EXPECT_EQ(told, 2);
    for (const QString& p : chart.picturePaths(stopped))
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
}
