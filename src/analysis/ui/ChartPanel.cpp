/*
 * Shows one chart at a time in a stacked layout: a slot view for bars and lines, and a QChartView
 * for pies. Each show call switches the stack and records the mark count and labels that
 * markCount() and markLabels() return and that saveAs() reports. freshPie() gives the pie view a
 * new chart each time, so nothing from the previous pie is kept. Saving has two steps:
 * picturePaths() decides how many files the current view needs, and savePictures() writes them.
 * saveAs() wraps both with a file prompt, an overwrite check for split names, a progress dialog
 * and a closing message.
 */
#include "analysis/ui/ChartPanel.h"

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressDialog>
#include <QStackedLayout>
#include <algorithm>

#include "analysis/ui/SlotChartImages.h"
#include "analysis/ui/SlotChartView.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::analysis {

namespace {

// Distinct colours for slices, repeated when there are more slices.
QColor sliceColour(qsizetype i) {
    static const QColor colours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                     QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                     QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0xb8, 0x9b),
                                     QColor(0xe0, 0x5c, 0x8f), QColor(0x7f, 0x8c, 0x8d),
                                     QColor(0xc9, 0xb1, 0x1e), QColor(0x34, 0x5d, 0x9d)};
    // The index wraps round the table, so with ten colours slice 12 gets the same colour as slice
    // 2; the length comes from sizeof, so entries can be added without touching this line.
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
    // Starts with an empty pie chart, so freshPie() always has a chart to swap out, and with the
    // empty slot view showing.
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
    // QChartView::setChart releases the previous chart without deleting it, so it is deleted here
    // after the swap; deleting it before the swap would leave the view holding a freed chart.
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
    // Reads the title from whichever view is showing; after clearChart() that is the slot view,
    // whose cleared data gives the title.
    if (stack_->currentWidget() == pie_) return pie_->chart() ? pie_->chart()->title() : QString();
    return slots_->data().title;
}

void ChartPanel::showSlots(int kind, const QString& title, const QString& axisTitle,
                           const QStringList& labels, const QList<double>& values) {
    SlotChartData data;
    // Callers pass a SlotChartData::Kind cast to int, and it is cast back here.
    data.kind = SlotChartData::Kind(kind);
    data.title = title;
    data.axisTitle = axisTitle;
    data.labels = labels;
    data.values = values;
    slots_->setData(std::move(data));
    stack_->setCurrentWidget(slots_);
    // marks_ counts values, not labels, so the two lists can differ in length.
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
    // The total of all counts is the base for every slice's percentage.
    for (double c : counts) total += c;
    auto* series = new QPieSeries;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        // A zero total gives every slice 0% instead of dividing by zero; for example, counts {3,
        // 1} give a total of 4 and labels "… 3 (75.0%)" and "… 1 (25.0%)".
        const double share = total > 0 ? counts[i] * 100.0 / total : 0;
        // labels.value(i) copes with a label list shorter than counts.
        QPieSlice* slice = series->append(
            QStringLiteral("%1 %2 (%3%)").arg(labels.value(i)).arg(counts[i]).arg(share, 0, 'f', 1),
            counts[i]);
        slice->setLabelVisible(true);
        slice->setColor(sliceColour(i));
    }
    // The pie takes 60% of the plot area.
    series->setPieSize(0.6);
    chart->addSeries(series);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    stack_->setCurrentWidget(pie_);
    marks_ = static_cast<int>(counts.size());
    labels_ = labels;
}

namespace {

// The pictures of the bars or line in view now, at the slot width the screen shows.
SlotChartImages picturesOf(const SlotChartView* view) {
    // The viewport height is clamped to 480 to 1200 pixels, so a 300-pixel viewport still saves
    // 480-pixel-high pictures; the slot width is taken from the view, so saved marks keep the
    // spacing seen on screen.
    const int height = std::clamp(view->viewport()->height(), 480, 1200);
    return SlotChartImages(view->data(), view->font(), view->slotWidth(), height);
}

}  // namespace

QStringList ChartPanel::picturePaths(const QString& path) const {
    // A pie always needs one file; bars and lines need as many as SlotChartImages splits them
    // into.
    const int parts = stack_->currentWidget() == slots_ ? picturesOf(slots_).parts() : 1;
    // A single picture keeps `path` exactly as given.
    if (parts == 1) return {path};
    const QFileInfo info(path);
    // completeBaseName keeps inner dots, so "a.b.png" has the stem "a.b"; the number is
    // zero-padded to the width of the count, so 12 parts give "-01" to "-12", and a name without a
    // suffix gets "png".
    const QString stem = info.dir().filePath(info.completeBaseName());
    const int digits = int(QString::number(parts).size());
    QStringList out;
    for (int k = 1; k <= parts; ++k)
        out << QStringLiteral("%1-%2.%3")
                   .arg(stem)
                   .arg(k, digits, 10, QLatin1Char('0'))
                   .arg(info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix());
    return out;
}

QStringList ChartPanel::savePictures(const QString& path, QString* error,
                                     const std::function<bool(int done, int total)>& progress) {
    // Entry k of paths names picture k, because both are built from the same view data.
    const QStringList paths = picturePaths(path);
    // An empty list is how callers detect failure; the message is set only when the caller passed
    // `error`.
    const auto failed = [&](const QString& file) {
        if (error) *error = tr("图片保存失败：%1").arg(file);
        return QStringList();
    };
    if (stack_->currentWidget() != slots_) {
        // The pie is grabbed as it is rendered on screen and written to `path`, which is the
        // single entry of paths.
        if (!pie_->grab().save(path, "PNG")) return failed(path);
        return paths;
    }
    const SlotChartImages pictures = picturesOf(slots_);
    for (int k = 0; k < pictures.parts(); ++k) {
        if (!pictures.image(k).save(paths[k], "PNG")) return failed(paths[k]);
        // On cancel, every picture written so far is removed, the current one included, and
        // `error` is left unset; callers tell a cancel from a failure by their own flag, as
        // saveAs() does.
        if (progress && !progress(k + 1, pictures.parts())) {
            for (int i = 0; i <= k; ++i) QFile::remove(paths[i]);
            return {};
        }
    }
    return paths;
}

void ChartPanel::saveAs() {
    QString name = title().trimmed();
    // An empty or blank title falls back to a fixed default name.
    if (name.isEmpty()) name = tr("统计图");
    QString path = widgets::Prompter::current().saveFileName(
        tr("保存图片"), name + QStringLiteral(".png"), tr("PNG 图片(*.png)"));
    if (path.isEmpty()) return;
    // ".png" is appended to any other ending, so "chart.jpg" becomes "chart.jpg.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
    const QStringList paths = picturePaths(path);
    if (paths.size() > 1) {
        // The file dialog asked about one name only.
        QStringList existing;
        for (const QString& p : paths)
            if (QFileInfo::exists(p)) existing << QFileInfo(p).fileName();
        // The confirmation names at most five existing files and adds an ellipsis when there are
        // more; declining saves nothing.
        if (!existing.isEmpty() &&
            !widgets::AskConfirm(
                tr("图表较长，要分为 %1 张图片保存，其中这些文件已存在：\n%2\n是否替换？")
                    .arg(paths.size())
                    .arg(existing.mid(0, 5).join(QLatin1Char('\n')) +
                         (existing.size() > 5 ? QStringLiteral("\n……") : QString()))))
            return;
    }
    QString error;
    bool saved = false, cancelled = false;
    {
        // A long chart takes a while to draw and pack: a fifth of a second a picture.
        widgets::WaitCursor wait;
        // The dialog appears only if saving runs past 500 ms, and the block ends before any
        // message box, so the wait cursor and the dialog are both gone by then.
        QProgressDialog progress(tr("正在保存图片…"), tr("取 消"), 0, int(paths.size()), this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // A non-empty list of files means the save succeeded.
        saved = !savePictures(path, &error, [&](int done, int) {
                     progress.setValue(done);
                     cancelled = progress.wasCanceled();
                     return !cancelled;
                 }).isEmpty();
    }
    // Partial files were already removed inside savePictures(), so a cancel shows no message.
    if (cancelled) return;
    if (!saved) {
        widgets::ShowError(error);
        return;
    }
    // Only a split save shows a message, giving the first and last file with native separators; a
    // single-file save shows nothing.
    if (paths.size() > 1)
        widgets::ShowInfo(tr("图表共 %1 项，一张图片放不下，已分为 %2 张图片保存：\n%3\n……\n%4")
                              .arg(marks_)
                              .arg(paths.size())
                              .arg(QDir::toNativeSeparators(paths.first()),
                                   QDir::toNativeSeparators(paths.last())));
}

void ChartPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Zoom actions appear only for bars or a line that have marks; saving is offered even for an
    // empty chart.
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
