#pragma once

#include <QChartView>
#include <QList>
#include <QStringList>

namespace zelta::analysis {

// A chart of the analysis windows: bars, a line or a pie, with the values on the marks, and
// "保存为图片..." in its context menu to keep it as a PNG file.
class ChartPanel : public QChartView {
    Q_OBJECT

  public:
    explicit ChartPanel(QWidget* parent = nullptr);

    // One bar per value, each in its own colour, its label under it.
    void showBars(const QString& title, const QString& axisTitle, const QStringList& labels,
                  const QList<double>& values);
    // One point per value, joined in order, its label under it.
    void showLine(const QString& title, const QString& axisTitle, const QStringList& labels,
                  const QList<double>& values);
    // One slice per count, marked with its label and percentage; the legend below.
    void showPie(const QString& title, const QStringList& labels, const QList<double>& counts);
    void clearChart();

    // What the chart shows now: the number of bars, points (each with its own label) or
    // slices, and the title.
    int markCount() const { return marks_; }
    QStringList markLabels() const { return labels_; }
    QString title() const;

    // Saves the chart as a PNG image; false when it could not be written.
    bool savePng(const QString& path);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void saveAs();
    QChart* freshChart(const QString& title);

    int marks_ = 0;
    QStringList labels_;
};

}  // namespace zelta::analysis
