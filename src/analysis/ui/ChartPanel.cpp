#include "analysis/ui/ChartPanel.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedLayout>

#include "analysis/ui/SlotChartView.h"
#include "widgets/Prompter.h"

namespace zelta::analysis {

namespace {

// Distinct colours for slices, repeated when there are more slices.
QColor sliceColour(qsizetype i) {
    static const QColor colours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                     QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                     QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0xb8, 0x9b),
                                     QColor(0xe0, 0x5c, 0x8f), QColor(0x7f, 0x8c, 0x8d),
                                     QColor(0xc9, 0xb1, 0x1e), QColor(0x34, 0x5d, 0x9d)};
    return colours[i % (sizeof colours / sizeof colours[0])];
}

}  // namespace

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 240);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    slots_ = new SlotChartView(this);
    pie_ = new QChartView(this);
    pie_->setRenderHint(QPainter::Antialiasing);
    stack_->addWidget(slots_);
    stack_->addWidget(pie_);
    clearChart();
}

QChart* ChartPanel::freshPie(const QString& title) {
    auto* fresh = new QChart;
    fresh->setTitle(title);
    QFont f = fresh->titleFont();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    fresh->setTitleFont(f);
    fresh->setAnimationOptions(QChart::NoAnimation);
    QChart* old = pie_->chart();
    pie_->setChart(fresh);
    delete old;
    return fresh;
}

void ChartPanel::clearChart() {
    freshPie(QString());
    slots_->clear();
    stack_->setCurrentWidget(slots_);
    marks_ = 0;
    labels_.clear();
}

QString ChartPanel::title() const {
    if (stack_->currentWidget() == pie_) return pie_->chart() ? pie_->chart()->title() : QString();
    return slots_->data().title;
}

void ChartPanel::showSlots(int kind, const QString& title, const QString& axisTitle,
                           const QStringList& labels, const QList<double>& values) {
    SlotChartData data;
    data.kind = SlotChartData::Kind(kind);
    data.title = title;
    data.axisTitle = axisTitle;
    data.labels = labels;
    data.values = values;
    slots_->setData(std::move(data));
    stack_->setCurrentWidget(slots_);
    marks_ = int(values.size());
    labels_ = labels;
}

void ChartPanel::showBars(const QString& title, const QString& axisTitle, const QStringList& labels,
                          const QList<double>& values) {
    showSlots(int(SlotChartData::Kind::Bars), title, axisTitle, labels, values);
}

void ChartPanel::showLine(const QString& title, const QString& axisTitle, const QStringList& labels,
                          const QList<double>& values) {
    showSlots(int(SlotChartData::Kind::Line), title, axisTitle, labels, values);
}

void ChartPanel::showPie(const QString& title, const QStringList& labels,
                         const QList<double>& counts) {
    QChart* chart = freshPie(title);
    double total = 0;
    for (double c : counts) total += c;
    auto* series = new QPieSeries;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const double share = total > 0 ? counts[i] * 100.0 / total : 0;
        QPieSlice* slice = series->append(
            QStringLiteral("%1 %2 (%3%)").arg(labels.value(i)).arg(counts[i]).arg(share, 0, 'f', 1),
            counts[i]);
        slice->setLabelVisible(true);
        slice->setColor(sliceColour(i));
    }
    series->setPieSize(0.6);
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    stack_->setCurrentWidget(pie_);
    marks_ = static_cast<int>(counts.size());
    labels_ = labels;
}

bool ChartPanel::savePng(const QString& path) {
    return grab().save(path, "PNG");
}

void ChartPanel::saveAs() {
    QString name = title().trimmed();
    if (name.isEmpty()) name = tr("统计图");
    QString path = widgets::Prompter::current().saveFileName(
        tr("保存图片"), name + QStringLiteral(".png"), tr("PNG 图片(*.png)"));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    if (!savePng(path)) widgets::ShowError(tr("图片保存失败：%1").arg(path));
}

void ChartPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (stack_->currentWidget() == slots_ && marks_ > 0) {
        menu.addAction(tr("放大(+)"), slots_, &SlotChartView::zoomIn);
        menu.addAction(tr("缩小(-)"), slots_, &SlotChartView::zoomOut);
        menu.addAction(tr("全部显示(0)"), slots_, &SlotChartView::showAll);
        menu.addAction(tr("恢复可读宽度"), slots_, &SlotChartView::readableZoom);
        menu.addSeparator();
    }
    menu.addAction(tr("保存为图片..."), this, &ChartPanel::saveAs);
    menu.exec(event->globalPos());
}

}  // namespace zelta::analysis
