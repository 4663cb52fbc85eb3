#include "exchange/PayExport.h"

#include <algorithm>
#include <cmath>

#include "db/SqlValue.h"

namespace zelta::exchange {

namespace {

constexpr int kFirstAmountColumn = 5;  // number, name, department, post, then the amounts

QString signatureLine(const QDate& today) {
    return QStringLiteral(
               "  财务部主任__________   审核人__________   制表人__________   制表日期：") +
           db::formatDate(today);
}

void title(SheetBuilder& sheet, int lastColumn, const QString& text) {
    const CellRange range(1, 1, 3, lastColumn);
    sheet.merge(range);
    sheet.setFontSize(range, 14);
    sheet.setBold(range, true);
    sheet.setAlignment(range, HorizontalAlignment::Centre);
    sheet.setText(1, 1, text);
}

void headingRow(SheetBuilder& sheet, const QStringList& captions, int lastColumn,
                const QString& extra) {
    sheet.setText(4, 1, QStringLiteral("编号"));
    for (int c = 0; c < captions.size(); ++c) sheet.setText(4, c + 2, captions[c]);
    if (!extra.isEmpty()) sheet.setText(4, lastColumn, extra);
    const CellRange range(4, 1, 4, lastColumn);
    sheet.setFontSize(range, 10);
    sheet.setBold(range, true);
    sheet.setAlignment(range, HorizontalAlignment::Centre);
    sheet.setThinBorders(range);
    sheet.setFill(range, kGreyFillColour);
}

// Number, name as text, the further values as typed (amounts become numbers).
void dataRow(SheetBuilder& sheet, int row, int number, const QStringList& values) {
    sheet.setNumber(row, 1, number);
    for (int c = 0; c < values.size(); ++c) {
        if (c < kFirstAmountColumn - 2) sheet.setText(row, c + 2, values[c]);
        else sheet.setValue(row, c + 2, values[c]);
    }
}

void amountFormat(SheetBuilder& sheet, int firstRow, int lastRow, int lastAmountColumn) {
    if (lastAmountColumn < kFirstAmountColumn) return;
    const CellRange amounts(firstRow, kFirstAmountColumn, lastRow, lastAmountColumn);
    sheet.setNumberFormat(amounts, kAmountNumberFormat);
    sheet.setAlignment(amounts, HorizontalAlignment::Right);
}

void bodyFormat(SheetBuilder& sheet, const CellRange& range) {
    sheet.setThinBorders(range);
    sheet.setFontSize(range, 10);
    sheet.setBold(range, false);
    sheet.setAlignment(range, HorizontalAlignment::Centre);
}

// Both print on A4 across: the sheet's amounts read best side by side.
PrintSetup landscapeA4() {
    PrintSetup print;
    print.landscape = true;
    print.paper = PrintSetup::kA4;
    return print;
}

double sheetWidthPoints(const SheetBuilder& sheet, int lastColumn) {
    double width = 0;
    for (int c = 1; c <= lastColumn; ++c) width += sheet.columnWidthPoints(c);
    return width;
}

// The slips one page wide, with a page break before any slip that would not fit whole on the
// page it starts on. The program printing the sheet picks the scale that fits the width; the
// breaks are placed for the largest scale it can pick, the one its widths give in the
// workbook's own font. A wider substitute font only shrinks the print, leaving room below.
// (Manual breaks are kept with "one page wide" as long as the height is left to the program.)
void slipPages(SheetBuilder& sheet, int slipCount, int lastColumn) {
    PrintSetup print = landscapeA4();
    print.fitToWidth = true;
    const double scale =
        std::min(1.0, print.printableWidthPoints() / sheetWidthPoints(sheet, lastColumn));
    const double pageHeight = print.printableHeightPoints() * 0.97 / scale;
    double used = 0;
    for (int r = 1; r <= 3; ++r) used += sheet.rowHeightPoints(r);
    for (int i = 1; i <= slipCount; ++i) {
        const int heading = 3 * i + 1, data = heading + 1, blank = data + 1;
        const double slip = sheet.rowHeightPoints(heading) + sheet.rowHeightPoints(data);
        if (used + slip > pageHeight && used > 0 &&
            int(print.pageBreaks.size()) < PrintSetup::kMaxPageBreaks) {
            print.pageBreaks.push_back(heading);
            used = 0;
        }
        used += slip + (i < slipCount ? sheet.rowHeightPoints(blank) : 0);
    }
    sheet.setPrintSetup(print);
}

}  // namespace

SheetBuilder buildPaySheet(const PayListTable& table, const PayExportHeading& heading) {
    SheetBuilder sheet;
    const int k = int(table.captions.size());
    const int n = int(table.rows.size());
    const int last = k + 1;
    sheet.setSheetName(SheetBuilder::fitSheetName(
        QStringLiteral("%1 %2工资表").arg(heading.accountSet, heading.payRun)));
    title(sheet, last, QStringLiteral("%1%2工资表").arg(heading.company, heading.payRun));
    headingRow(sheet, table.captions, last, {});
    sheet.setRowHeight(4, 21);
    for (int i = 1; i <= n; ++i) dataRow(sheet, i + 4, i, table.rows[size_t(i - 1)]);

    const int total = n + 5;
    bodyFormat(sheet, CellRange(5, 1, total, last));
    amountFormat(sheet, 5, total, last);
    sheet.merge(CellRange(total, 1, total, 4));
    sheet.setRowHeight(total, 20);
    sheet.setText(total, 1, QStringLiteral("＝＝ 合 计 ＝＝"));
    sheet.setBold(CellRange(total, 1, total, 4), true);
    for (int c = kFirstAmountColumn; c <= last; ++c) {
        sheet.setBold(CellRange::cell(total, c), true);
        if (n > 0) sheet.setFormulaR1C1(total, c, QStringLiteral("=sum(r[-1]c:r[-%1]c)").arg(n));
    }
    sheet.merge(CellRange(n + 7, 1, n + 7, last));
    sheet.setText(n + 7, 1, signatureLine(heading.today));
    sheet.fitColumns();
    // one page wide, the headings atop every page
    PrintSetup print = landscapeA4();
    print.fitToWidth = true;
    print.repeatFirstRow = print.repeatLastRow = 4;
    sheet.setPrintSetup(print);
    return sheet;
}

SheetBuilder buildPaySlips(const PayListTable& table, const PayExportHeading& heading) {
    SheetBuilder sheet;
    const int k = int(table.captions.size());
    const int n = int(table.rows.size());
    const int last = k + 2;
    sheet.setSheetName(SheetBuilder::fitSheetName(
        QStringLiteral("%1 %2工资条").arg(heading.accountSet, heading.payRun)));
    title(sheet, last, QStringLiteral("%1%2工资条").arg(heading.company, heading.payRun));
    headingRow(sheet, table.captions, last, QStringLiteral("日期"));
    for (int i = 1; i <= n; ++i) {
        const int r = 3 * i + 2;
        dataRow(sheet, r, i, table.rows[size_t(i - 1)]);
        sheet.setText(r, last, heading.payRun);
        bodyFormat(sheet, CellRange(r, 1, r, last));
        amountFormat(sheet, r, r, k + 1);
        if (i < n) sheet.copyRange(CellRange(4, 1, 4, last), r + 2, 1);
    }
    sheet.fitColumns();
    slipPages(sheet, n, last);
    return sheet;
}

SaveOutcome ExportPaySheet(const PayListTable& table, const PayExportHeading& heading,
                           const QString& path) {
    return buildPaySheet(table, heading).save(path);
}

SaveOutcome ExportPaySlips(const PayListTable& table, const PayExportHeading& heading,
                           const QString& path) {
    return buildPaySlips(table, heading).save(path);
}

}  // namespace zelta::exchange
