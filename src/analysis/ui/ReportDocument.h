#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace zelta::analysis {

// A banded A4 portrait report, measured in millimetres: the page header picture on the first
// page, the title band (title, subtitle, column headings), one framed detail row per result
// row breaking across pages with the column headings repeated atop each further page, the
// summary band with the charts after the last row, and the page footer ("打印时间：" and the
// company name) on every page. A chart of more bars than a chart's width can name is printed
// in parts, each with its names and values, on one scale.

struct ReportChart {
    enum class Kind { Bars, Line, Pie };
    Kind kind = Kind::Bars;
    QString title;      // the chart's title label
    QString axisTitle;  // bars and line: the value axis
    QStringList labels;
    QList<double> values;
};

struct ReportColumn {
    QString heading;
    double widthMm = 30;
};

struct ReportData {
    QString title;     // large bold
    QString subtitle;  // T_TitleName
    QList<ReportColumn> columns;
    std::vector<QStringList> rows;
    QList<ReportChart> charts;
    QString companyName;  // C_Name
    QDateTime printedAt;

    // One chart, or one part of a long bar or line chart: marks first..first+count-1.
    struct ChartPiece {
        int chart = 0;  // index into `charts`
        int first = 0;
        int count = 0;
        int part = 1;  // 1-based, of `parts`
        int parts = 1;
    };
    // The pieces `charts` print as, in order.
    QList<ChartPiece> chartPieces() const;

    // Where every band falls; computed in millimetres, so the same on paper, PDF and screen.
    struct Page {
        int firstRow = 0;
        int rowCount = 0;
        bool titleBand = false;
        bool headings = false;  // the column headings over the rows (title band or repeated)
        QList<ChartPiece> charts;  // printed on this page
        double chartTopMm = 0;
    };
    std::vector<Page> paginate() const;
    int pageCount() const { return int(paginate().size()); }

    // Paints page `page` (0-based) onto a painter whose device is one A4 page.
    void paintPage(QPainter& painter, int page) const;
    // Paints every page onto a paged device (a printer or a PDF writer) already opened by the
    // painter; false with the reason when a new page could not be started.
    bool paintAll(QPainter& painter, QPagedPaintDevice& device, QString* error = nullptr) const;
    // Writes the report as a PDF file; false with the reason when it could not be written.
    bool writePdf(const QString& path, QString* error = nullptr) const;
};

// A report layout: its fixed title and headings, filled at run time.
class BandedReport : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;
    const ReportData& data() const { return data_; }
    ReportData& data() { return data_; }

  protected:
    ReportData data_;
};

}  // namespace zelta::analysis
