#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QChartView;
class QChart;
class QStackedLayout;

namespace zelta::analysis {

class SlotChartView;

// A chart of the analysis windows: bars, a line or a pie, with the values on the marks, and
// "保存为图片..." in its context menu to keep it as a PNG file. Bars and lines are painted by
// the same painter as the printed report's charts and scroll and zoom when they are many.
class ChartPanel : public QWidget {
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

    // The bars and lines, and the pie.
    SlotChartView* slotView() const { return slots_; }
    QChartView* pieView() const { return pie_; }

    // Saves the chart as PNG pictures: a pie as shown; bars and a line whole, every mark with
    // its value and name, in several pictures when one would be wider than
    // SlotChartImages::kMaxWidth ("统计图.png" becomes "统计图-1.png", "统计图-2.png", …).
    // Returns the files written; empty, with `error` set, when one could not be written.
    // `progress`, told of each picture written, stops the saving by returning false (what was
    // written is removed, and nothing is returned).
    QStringList savePictures(const QString& path, QString* error = nullptr,
                             const std::function<bool(int done, int total)>& progress = {});
    // The files savePictures would write for `path`.
    QStringList picturePaths(const QString& path) const;
    bool savePng(const QString& path) { return !savePictures(path).isEmpty(); }
    // "保存为图片...": asks where, then saves and says where the parts went.
    void saveAs();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void showSlots(int kind, const QString& title, const QString& axisTitle,
                   const QStringList& labels, const QList<double>& values);
    QChart* freshPie(const QString& title);

    QStackedLayout* stack_ = nullptr;
    SlotChartView* slots_ = nullptr;
    QChartView* pie_ = nullptr;
    int marks_ = 0;
    QStringList labels_;
};

}  // namespace zelta::analysis
