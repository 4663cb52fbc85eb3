/*
 * Lays out and paints the banded report held in ReportData onto A4 pages, measuring everything in
 * millimetres and converting to device units per painter. paginate() splits the rows across pages
 * and places the chart pieces from chartPieces(), which cuts long bar and line charts into parts,
 * after the last row. paintPage() runs paginate() again and paints one page's bands, while
 * paintAll() and writePdf() drive paintPage() over every page. Bars and lines are drawn through
 * SlotChartPainter; pies, headings and rows are drawn here. Pagination and painting share the page
 * constants, so changing one constant moves both together.
 */
#include "analysis/ui/ReportDocument.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "analysis/ui/SlotChartPainter.h"
#include "app/PrivateFiles.h"

namespace zelta::analysis {

namespace {

// The page in millimetres.
constexpr double kPageW = 210, kPageH = 297;
// The 210 mm page with 15 mm margins leaves a content width of 180 mm; every report layout gives
// column widths summing to 180, so paintPage's scaling leaves those widths unchanged.
constexpr double kLeft = 15, kTop = 12, kContentW = kPageW - 2 * kLeft;
constexpr double kHeaderH = 20;  // page header picture, first page only
constexpr double kTitleH = 13, kSubtitleH = 8, kHeadingH = 8;
constexpr double kRowH = 7;
// This is 297 − 12 − 8 = 277 mm, where the footer rule is drawn; body bands stop 2 mm above it, at
// 275 mm.
constexpr double kFooterTop = kPageH - 12 - 8;  // footer band 8 mm above the bottom margin
constexpr double kBodyBottom = kFooterTop - 2;
// Each chart piece takes this height: 8 mm for its title and a 90 mm frame, with the plot inset
// inside the frame.
constexpr double kChartH = 100;  // a chart with its title label
constexpr double kGap = 4;

// Gives the y of the first page's first row: 12 + 20 + 2 + 13 + 8 + 8 = 63 mm, below the header
// picture, its 2 mm gap, the title, the subtitle and the headings. paintPage must advance y by the
// same steps for rows to land where paginate counted them.
double firstBodyTop() {
    return kTop + kHeaderH + 2 + kTitleH + kSubtitleH + kHeadingH;
}

const QString kFamily = QStringLiteral("Noto Sans CJK SC");

QFont reportFont(double points, bool bold = false) {
    QFont f(kFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Millimetres to device units of the painter's device.
struct Mm {
    double k;
    // Logical DPI divided by 25.4 gives device units per millimetre; at the PDF writer's 600 dpi,
    // k is about 23.6.
    explicit Mm(const QPainter& p) : k(p.device()->logicalDpiX() / 25.4) {}
    double operator()(double mm) const { return mm * k; }
    QRectF rect(double x, double y, double w, double h) const {
        return {x * k, y * k, w * k, h * k};
    }
    QPointF point(double x, double y) const { return {x * k, y * k}; }
};

// The page header picture, the same on every layout.
const QImage& headerPicture() {
    // Drawn once on first use and reused for every page; the 1800×200 picture has the same 9:1
    // shape as the 180×20 mm rect that drawImage scales it into.
    static const QImage picture = [] {
        QImage img(1800, 200, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, img.width(), 0);
        g.setColorAt(0, QColor(22, 74, 140));
        g.setColorAt(0.6, QColor(64, 132, 200));
        g.setColorAt(1, QColor(214, 232, 248));
        p.fillRect(img.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 90), 6));
        for (int i = 0; i < 6; ++i) {
            QPainterPath wave;
            wave.moveTo(0, 140 + i * 10);
            wave.cubicTo(600, 60 + i * 12, 1200, 210 - i * 8, 1800, 100 + i * 14);
            p.drawPath(wave);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        for (int i = 0; i < 4; ++i) p.drawRect(60 + i * 46, 120 - i * 28, 34, 40 + i * 28);
        return img;
    }();
    return picture;
}

// Hues step by 53 degrees from 210 and wrap at 360, so neighbouring slices get distinct colours:
// i=0 gives 210, i=1 gives 263 and i=3 gives 9.
QColor markColour(int i) {
    return QColor::fromHsv((i * 53 + 210) % 360, 150, 225);
}

// Single-line text is cut to the rect width with a trailing ellipsis, so long cells and titles
// stay inside their column; wrapped text is passed through whole.
void drawText(QPainter& p, const QRectF& r, int flags, const QString& text) {
    const QFontMetricsF fm(p.font());
    const bool oneLine = !(flags & Qt::TextWordWrap);
    p.drawText(r, flags, oneLine ? fm.elidedText(text, Qt::ElideRight, r.width()) : text);
}

const double kMarkPoints = 7;  // the names and values of bars and lines

// The narrowest slot, in millimetres, in which the chart painter writes a name and a value
// whole: the same for every chart, as it depends on the font only.
double readableSlotMm() {
    // The probe is set to 600 dpi (600×10000/254 dots per metre), the resolution writePdf uses, so
    // the slot width measured in its device units converts to the same millimetres the PDF gets.
    static const double mm = [] {
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDotsPerMeterX(600 * 10000 / 254);
        probe.setDotsPerMeterY(600 * 10000 / 254);
        const SlotChartPainter painter({}, reportFont(kMarkPoints), &probe);
        return painter.readableSlotWidth() / probe.logicalDpiX() * 25.4;
    }();
    return mm;
}

// The most marks one printed chart holds with every name and value readable.
int marksPerChart() {
    // Example: 180 − 20 = 160 mm of plot; a 5 mm readable slot plus the 10 % margin is 5.5 mm, so
    // 160 / 5.5 gives 29 marks. The result is at least 1 even when one slot is wider than the
    // plot.
    const double plotMm = kContentW - 4 - 16;  // less the value axis and its numbers
    return std::max(1, int(plotMm / (readableSlotMm() * 1.1)));
}

// Bars or a line through the painter the screen uses.
void paintSlots(QPainter& p, const Mm& mm, const ReportChart& c,
                const ReportData::ChartPiece& piece, double x, double y, double w, double h) {
    SlotChartData data;
    data.kind = c.kind == ReportChart::Kind::Line ? SlotChartData::Kind::Line
                                                  : SlotChartData::Kind::Bars;
    data.axisTitle = c.axisTitle;
    data.labels = c.labels.mid(piece.first, piece.count);
    data.values = c.values.mid(piece.first, piece.count);
    // The axis comes from all of the chart's values, not only this piece's, so every part of a
    // split chart uses the same scale.
    const ValueAxis axis = valueAxisFor(c.values);  // one scale for every part
    const SlotChartPainter painter(std::move(data), reportFont(kMarkPoints), p.device(), &axis);
    const QRectF area = mm.rect(x, y, w, h);
    // Each of the piece's marks gets an equal share of the plot width; max keeps a piece of zero
    // marks from dividing by zero.
    const double slot = painter.plotRect(area, 1).width() / std::max(1, piece.count);
    painter.paint(p, area, slot);
}

// Slices marked with label and percentage; the legend beside them with the percentages.
void paintPie(QPainter& p, const Mm& mm, const ReportChart& c, double x, double y, double w,
              double h) {
    // With the 176 mm by 86 mm area that paintChart passes, d = min(70, 88) = 70 mm.
    const double d = std::min(h - 16, w * 0.5);
    const QRectF circle = mm.rect(x + 12, y + (h - d) / 2, d, d);
    double total = 0;
    for (double v : c.values) total += std::max(v, 0.0);
    p.setPen(QPen(Qt::black, mm(0.2)));
    p.setBrush(Qt::NoBrush);
    // Negative values count as zero; when no value is positive, only the empty circle is drawn,
    // with no marks and no legend.
    if (total <= 0) {
        p.drawEllipse(circle);
        return;
    }
    p.setFont(reportFont(7.5));
    const QPointF centre = circle.center();
    // Qt pie angles are in sixteenths of a degree, counter-clockwise from 3 o'clock: 90×16 starts
    // at 12 o'clock, and each negative span runs clockwise. A 25 % slice spans 1440, a quarter
    // turn.
    double start = 90 * 16;
    // At 6 mm per entry, the legend is centred vertically in the chart area.
    double legendY = y + (h - 6 * c.values.size()) / 2;
    const double legendX = x + 12 + d + 22;
    for (int i = 0; i < c.values.size(); ++i) {
        const double v = std::max(c.values[i], 0.0);
        const double span = v / total * 360 * 16;
        const QString pct = QString::number(v / total * 100, 'f', 1) + QLatin1Char('%');
        p.setPen(QPen(Qt::white, mm(0.2)));
        p.setBrush(markColour(i));
        p.drawPie(circle, int(std::lround(start)), int(std::lround(-span)));
        // A slice of zero still gets a legend entry but no mark beside the circle.
        if (v > 0) {  // mark: label and percentage just outside the slice
            // The mark sits 5 mm outside the circle on the slice's middle angle; sin is subtracted
            // because device y grows downward.
            const double mid = qDegreesToRadians((start - span / 2) / 16.0);
            const double r = circle.width() / 2 + mm(5);
            const QPointF at(centre.x() + r * std::cos(mid), centre.y() - r * std::sin(mid));
            p.setPen(Qt::black);
            const QRectF box(at.x() - mm(14), at.y() - mm(2.5), mm(28), mm(5));
            p.drawText(box, Qt::AlignCenter, c.labels.value(i) + QLatin1Char(' ') + pct);
        }
        p.setPen(Qt::NoPen);
        p.drawRect(mm.rect(legendX, legendY + 1, 3.5, 3.5));
        p.setPen(Qt::black);
        drawText(p, mm.rect(legendX + 5, legendY, w - (legendX - x) - 5, 5.5),
                 Qt::AlignLeft | Qt::AlignVCenter, c.labels.value(i) + QStringLiteral("  ") + pct);
        legendY += 6;
        // Moving start clockwise by this slice's span makes the next slice begin where this one
        // ends.
        start -= span;
    }
}

void paintChart(QPainter& p, const Mm& mm, const ReportChart& c,
                const ReportData::ChartPiece& piece, double y) {
    p.setPen(Qt::black);
    p.setFont(reportFont(10.5, true));
    // A split chart's title gets its part number, so the last of three parts prints as title（3/3）.
    const QString title = piece.parts > 1 ? QStringLiteral("%1（%2/%3）").arg(c.title).arg(piece.part).arg(piece.parts)
                                          : c.title;
    drawText(p, mm.rect(kLeft, y, kContentW, 8), Qt::AlignCenter, title);
    p.setPen(QPen(QColor(120, 120, 120), mm(0.2)));
    p.setBrush(Qt::NoBrush);
    // The frame covers 90 mm below the 8 mm title, and the plot is inset 2 mm on each side within
    // it.
    p.drawRect(mm.rect(kLeft, y + 8, kContentW, kChartH - 10));
    if (c.kind == ReportChart::Kind::Pie)
        paintPie(p, mm, c, kLeft + 2, y + 10, kContentW - 4, kChartH - 14);
    else
        paintSlots(p, mm, c, piece, kLeft + 2, y + 10, kContentW - 4, kChartH - 14);
}

// The column headings band at `y`.
void paintHeadings(QPainter& p, const Mm& mm, const QList<ReportColumn>& columns,
                   const QList<double>& edges, double y) {
    p.setFont(reportFont(9.5, true));
    p.setPen(QPen(Qt::black, mm(0.3)));
    p.setBrush(QColor(230, 236, 245));
    p.drawRect(mm.rect(kLeft, y, kContentW, kHeadingH));
    for (int c = 0; c < columns.size(); ++c) {
        // edges holds columns.size()+1 x positions; a divider is drawn at each inner edge, since
        // the outer edges are the band rectangle's sides.
        if (c > 0) p.drawLine(mm.point(edges[c], y), mm.point(edges[c], y + kHeadingH));
        drawText(p, mm.rect(edges[c] + 1, y, edges[c + 1] - edges[c] - 2, kHeadingH),
                 Qt::AlignCenter, columns[c].heading);
    }
}

}  // namespace

QList<ReportData::ChartPiece> ReportData::chartPieces() const {
    QList<ChartPiece> pieces;
    const int most = marksPerChart();
    for (int i = 0; i < charts.size(); ++i) {
        const int n = int(charts[i].values.size());
        // Pies are never split; a bar or line chart that fits becomes a single piece, part 1 of 1.
        if (charts[i].kind == ReportChart::Kind::Pie || n <= most) {
            pieces << ChartPiece{i, 0, n, 1, 1};
            continue;
        }
        // parts of as equal a size as can be
        const int parts = (n + most - 1) / most;
        int first = 0;
        for (int k = 0; k < parts; ++k) {
            const int count = (n - first) / (parts - k);
            pieces << ChartPiece{i, first, count, k + 1, parts};
            first += count;
        }
    }
    return pieces;
}

std::vector<ReportData::Page> ReportData::paginate() const {
    std::vector<Page> pages;
    Page page;
    page.titleBand = true;
    page.headings = true;
    double y = firstBodyTop();
    int row = 0;
    const int total = int(rows.size());
    while (row < total) {
        // Counts the whole rows that fit above the body bottom; the 1e-9 keeps an exact fit from
        // rounding down. The first page holds (275 − 63) / 7 = 30 rows and each later page (275 −
        // 20) / 7 = 36. At least one row is placed, so the loop always advances.
        const int fit = std::max(1, int((kBodyBottom - y + 1e-9) / kRowH));
        page.firstRow = row;
        page.rowCount = std::min(fit, total - row);
        row += page.rowCount;
        y += page.rowCount * kRowH;
        // A page is pushed only while rows remain; the last row page stays open so the charts can
        // follow on it.
        if (row < total) {
            pages.push_back(page);
            // a further page of rows starts with the column headings again
            page = Page{};
            page.firstRow = row;
            page.headings = true;
            // Later pages have no title band, so their rows start under the headings at 12 + 8 =
            // 20 mm.
            y = kTop + kHeadingH;
        }
    }
    // With no rows, the first page keeps its title band and headings, and the charts start right
    // under them.
    if (total == 0) page.firstRow = 0;
    y += kGap;
    for (const ChartPiece& piece : chartPieces()) {
        // A chart that would cross 275 mm opens a page with no rows, starting at the top margin; a
        // fresh page holds two 100 mm charts. Setting firstRow to total leaves that page with an
        // empty row range.
        if (y + kChartH > kBodyBottom) {
            pages.push_back(page);
            page = Page{};
            page.firstRow = total;
            y = kTop;
        }
        // The charts on a page are stacked without gaps, so only the first one's top needs
        // storing.
        if (page.charts.isEmpty()) page.chartTopMm = y;
        page.charts << piece;
        y += kChartH;
    }
    // The open page is always pushed, so even a report with no rows and no charts has one page.
    pages.push_back(page);
    return pages;
}

void ReportData::paintPage(QPainter& p, int index) const {
    // Pagination runs again on each call rather than being stored, so the page reflects the data
    // as it is now; an index out of range paints nothing.
    const std::vector<Page> pages = paginate();
    if (index < 0 || index >= int(pages.size())) return;
    const Page& page = pages[size_t(index)];
    const Mm mm(p);
    // save() and restore() return the caller's painter to its own state after all the pen, brush
    // and font changes below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // column edges, the widths scaled to the printable width
    double sum = 0;
    for (const ReportColumn& c : columns) sum += c.widthMm;
    QList<double> edges{kLeft};
    for (const ReportColumn& c : columns)
        edges << edges.back() + (sum > 0 ? c.widthMm / sum * kContentW : 0);

    double y = kTop;
    if (page.titleBand) {
        p.drawImage(mm.rect(kLeft, y, kContentW, kHeaderH), headerPicture());
        y += kHeaderH + 2;
        p.setPen(Qt::black);
        p.setFont(reportFont(18, true));
        drawText(p, mm.rect(kLeft, y, kContentW, kTitleH), Qt::AlignCenter, title);
        y += kTitleH;
        p.setFont(reportFont(11, true));
        drawText(p, mm.rect(kLeft, y, kContentW, kSubtitleH), Qt::AlignCenter, subtitle);
        y += kSubtitleH;
    }
    if (page.headings) {
        paintHeadings(p, mm, columns, edges, y);
        y += kHeadingH;
    }

    // detail band: each row framed on all four sides
    p.setFont(reportFont(9));
    p.setBrush(Qt::NoBrush);
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        p.setPen(QPen(Qt::black, mm(0.2)));
        p.drawRect(mm.rect(kLeft, y, kContentW, kRowH));
        // cells.value(c) yields an empty string when a row has fewer cells than there are columns.
        const QStringList& cells = rows[size_t(r)];
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0) p.drawLine(mm.point(edges[c], y), mm.point(edges[c], y + kRowH));
            drawText(p, mm.rect(edges[c] + 1, y, edges[c + 1] - edges[c] - 2, kRowH),
                     Qt::AlignCenter, cells.value(c));
        }
        y += kRowH;
    }

    // summary band
    double cy = page.chartTopMm;
    for (const ChartPiece& piece : page.charts) {
        paintChart(p, mm, charts[piece.chart], piece, cy);
        cy += kChartH;
    }

    // page footer
    p.setPen(QPen(Qt::black, mm(0.3)));
    p.drawLine(mm.point(kLeft, kFooterTop), mm.point(kLeft + kContentW, kFooterTop));
    p.setFont(reportFont(8.5));
    drawText(p, mm.rect(kLeft, kFooterTop + 1, kContentW / 2, 6), Qt::AlignLeft | Qt::AlignVCenter,
             companyName);
    drawText(p, mm.rect(kLeft + kContentW / 2, kFooterTop + 1, kContentW / 2, 6),
             Qt::AlignRight | Qt::AlignVCenter,
             QObject::tr("打印时间：") + printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    p.restore();
}

bool ReportData::paintAll(QPainter& painter, QPagedPaintDevice& device, QString* error) const {
    const int count = pageCount();
    for (int i = 0; i < count; ++i) {
        // painter.begin() already opened the first page, so a new page is requested only before
        // the second and each later page.
        if (i > 0 && !device.newPage()) {
            if (error) *error = QObject::tr("无法开始新的一页");
            return false;
        }
        paintPage(painter, i);
    }
    return true;
}

bool ReportData::writePdf(const QString& path, QString* error) const {
    {
        // Made owner-only first (a report names people and their scores); QPdfWriter then
        // writes into it.
        if (!app::PrivateFiles::createIfMissing(path, error)) return false;
        // Opening for writing confirms the path is writable and returns the file's own error text
        // before QPdfWriter is created.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error) *error = probe.errorString();
            return false;
        }
    }
    QPdfWriter writer(path);
    // 600 dpi matches the probe in readableSlotMm, so the slot widths measured there hold on the
    // PDF.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Zelta"));
    // Zero margins put the painter's origin at the paper's corner, so all millimetre positions are
    // measured from the page edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QObject::tr("无法写入文件");
        return false;
    }
    const bool ok = paintAll(painter, writer, error);
    // end() finishes the PDF; the result is true only when both the painting and the finishing
    // succeeded.
    return painter.end() && ok;
}

}  // namespace zelta::analysis
