#include "analysis/ui/ChartPanel.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QColor>
#include <QContextMenuEvent>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

#include "app/ui/Prompter.h"

namespace zelta::analysis {

namespace {

// Scores run from 0 to 100; a corrected score above that widens the axis.
QValueAxis* valueAxis(const QString& title, const QList<double>& values) {
    double top = 100, bottom = 0;
    for (double v : values) {
        top = std::max(top, v * 1.1);
        bottom = std::min(bottom, v * 1.1);
    }
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(bottom, top);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

// Distinct colours for bars and slices, repeated when there are more marks.
QColor markColour(qsizetype i) {
    static const QColor colours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                     QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                     QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0xb8, 0x9b),
                                     QColor(0xe0, 0x5c, 0x8f), QColor(0x7f, 0x8c, 0x8d),
                                     QColor(0xc9, 0xb1, 0x1e), QColor(0x34, 0x5d, 0x9d)};
    return colours[i % (sizeof colours / sizeof colours[0])];
}

// The category axis drops a label it already has, which would merge two employees of one
// name into one bar: a repeated label gets invisible zero-width spaces to stay its own.
QBarCategoryAxis* categoryAxis(const QStringList& labels) {
    auto* axis = new QBarCategoryAxis;
    QStringList unique;
    for (QString label : labels) {
        while (unique.contains(label)) label += QChar(0x200B);
        unique << label;
    }
    axis->append(unique);
    return axis;
}

// Adds `series` over the labels (below) and a value axis titled `axisTitle` (left), without a
// legend; returns the number of marks that have a label of their own.
int addWithAxes(QChart* chart, QAbstractSeries* series, const QStringList& labels,
                const QString& axisTitle, const QList<double>& values) {
    chart->addSeries(series);
    QBarCategoryAxis* x = categoryAxis(labels);
    QValueAxis* y = valueAxis(axisTitle, values);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    chart->legend()->setVisible(false);
    return static_cast<int>(std::min<qsizetype>(values.size(), x->count()));
}

}  // namespace

ChartPanel::ChartPanel(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(320, 240);
    clearChart();
}

QChart* ChartPanel::freshChart(const QString& title) {
    auto* fresh = new QChart;
    fresh->setTitle(title);
    QFont f = fresh->titleFont();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    fresh->setTitleFont(f);
    fresh->setAnimationOptions(QChart::NoAnimation);
    QChart* old = QChartView::chart();
    setChart(fresh);
    delete old;
    return fresh;
}

void ChartPanel::clearChart() {
    freshChart(QString());
    marks_ = 0;
    labels_.clear();
}

QString ChartPanel::title() const {
    return chart() ? chart()->title() : QString();
}

void ChartPanel::showBars(const QString& title, const QString& axisTitle, const QStringList& labels,
                          const QList<double>& values) {
    QChart* chart = freshChart(title);
    // One set per bar, holding its value at its own category and nothing elsewhere, stacked:
    // every bar gets a colour of its own and stands centred over its label.
    auto* series = new QStackedBarSeries;
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto* set = new QBarSet(labels.value(i));
        set->setColor(markColour(i));
        set->setLabelColor(Qt::white);
        for (qsizetype j = 0; j < values.size(); ++j) *set << (i == j ? values[i] : 0.0);
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPrecision(4);
    marks_ = addWithAxes(chart, series, labels, axisTitle, values);
    labels_ = labels;
}

void ChartPanel::showLine(const QString& title, const QString& axisTitle, const QStringList& labels,
                          const QList<double>& values) {
    QChart* chart = freshChart(title);
    auto* series = new QLineSeries;
    for (qsizetype i = 0; i < values.size(); ++i) series->append(double(i), values[i]);
    series->setPointsVisible(true);
    series->setPointLabelsVisible(true);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    series->setPointLabelsClipping(false);
    marks_ = addWithAxes(chart, series, labels, axisTitle, values);
    labels_ = labels;
}

void ChartPanel::showPie(const QString& title, const QStringList& labels,
                         const QList<double>& counts) {
    QChart* chart = freshChart(title);
    double total = 0;
    for (double c : counts) total += c;
    auto* series = new QPieSeries;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const double share = total > 0 ? counts[i] * 100.0 / total : 0;
        QPieSlice* slice = series->append(
            QStringLiteral("%1 %2 (%3%)").arg(labels.value(i)).arg(counts[i]).arg(share, 0, 'f', 1),
            counts[i]);
        slice->setLabelVisible(true);
        slice->setColor(markColour(i));
    }
    series->setPieSize(0.6);
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    marks_ = static_cast<int>(counts.size());
    labels_ = labels;
}

bool ChartPanel::savePng(const QString& path) {
    return grab().save(path, "PNG");
}

void ChartPanel::saveAs() {
    QString name = title().trimmed();
    if (name.isEmpty()) name = tr("统计图");
    QString path = app::Prompter::current().saveFileName(
        tr("保存图片"), name + QStringLiteral(".png"), tr("PNG 图片(*.png)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    if (!savePng(path)) app::ShowError(tr("图片保存失败：%1").arg(path));
}

void ChartPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("保存为图片..."), this, &ChartPanel::saveAs);
    menu.exec(event->globalPos());
}

}  // namespace zelta::analysis
