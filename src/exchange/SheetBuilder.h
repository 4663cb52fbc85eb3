#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "exchange/CellFormat.h"
#include "exchange/CellRange.h"
#include "exchange/PrintSetup.h"
#include "exchange/SaveOutcome.h"

namespace zelta::exchange {

// One worksheet built in memory and written as an .xlsx workbook by save(). Rows and columns
// count from 1. Operations mirror what an export asks of a sheet: values, merges, fonts,
// alignment, borders, fills, number formats, R1C1 formulas, copies and fitted widths.
//
// The file writer cannot revisit a cell, so everything stays in the model until save().
// An operation on an address outside the sheet is remembered as an error and save() then
// reports a write failure, as the spreadsheet program would have refused it.
class SheetBuilder {
  public:
    SheetBuilder();

    // The worksheet's name; empty leaves the default "Sheet1". A name the file format refuses
    // (too long, with : \ / ? * [ ], or quoted) makes save() fail; see fitSheetName().
    void setSheetName(const QString& name);
    QString sheetName() const { return m_sheetName; }
    static bool isValidSheetName(const QString& name);
    // `name` made acceptable: forbidden characters become "_", at most 31 characters.
    static QString fitSheetName(const QString& name);

    // Text kept as text, whatever it looks like. Empty text empties the cell (its format stays).
    void setText(int row, int column, const QString& text);
    // Text as typed into the spreadsheet: a plain decimal number ("12", "-3.5", "1,234.50")
    // becomes a number unless the cell has the text format "@"; anything else stays text.
    void setValue(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    // An R1C1 formula ("=SUM(R[-3]C:R[-1]C)"), relative to this cell. It is written in A1
    // notation with its computed value, and follows the cell when copied.
    void setFormulaR1C1(int row, int column, const QString& formula);

    // Merges the range; merges it overlaps are folded into one covering both. The merged
    // area shows the value of its top-left cell.
    void merge(const CellRange& range);
    void setFontSize(const CellRange& range, double points);
    void setBold(const CellRange& range, bool bold);
    void setAlignment(const CellRange& range, HorizontalAlignment alignment);
    // Thin lines around every cell of the range.
    void setThinBorders(const CellRange& range);
    // `windowsColour` as 0x00BBGGRR, e.g. kGreyFillColour.
    void setFill(const CellRange& range, int windowsColour);
    void setNumberFormat(const CellRange& range, const QString& numberFormat);
    void setRowHeight(int row, double points);
    void setColumnWidth(int column, double width);

    // Copies the values, formulas and formats of `source`, and the merges inside it, so that
    // its top-left cell lands on (row, column). Row heights stay as they are.
    void copyRange(const CellRange& source, int row, int column);

    // How the sheet prints; see PrintSetup.
    void setPrintSetup(const PrintSetup& setup) { m_print = setup; }
    const PrintSetup& printSetup() const { return m_print; }
    // A column's and a row's printed size in points at 100 %, as the spreadsheet program
    // works them out from the widths and heights set here (or its defaults).
    double columnWidthPoints(int column) const;
    double rowHeightPoints(int row) const;

    // Sets every column that holds text to the width of its longest text (Chinese characters
    // counting two), as the spreadsheet's automatic fit does; merged cells spanning several
    // columns do not count. Later changes do not refit.
    void fitColumns();

    // The model, for callers and tests.
    int rowCount() const;                            // last row with a value, a format or a merge
    int columnCount() const;                         // last column likewise
    QString displayText(int row, int column) const;  // as the sheet shows it
    std::optional<double> numericValue(int row, int column) const;  // numbers and formulas
    QString formulaA1(int row, int column) const;  // "=SUM(E5:E7)", empty without formula
    CellFormat format(int row, int column) const;
    const QList<CellRange>& merges() const { return m_merges; }
    double rowHeight(int row) const;           // 0: default
    double columnWidth(int column) const;      // 0: default
    QString error() const { return m_error; }  // first refused operation, empty if none

    // Writes the workbook to `path`, replacing an existing file only when all went well.
    // Text longer than the 32,767 characters a cell holds is cut there; the outcome names
    // those cells.
    SaveOutcome save(const QString& path) const;

  private:
    enum class Kind : unsigned char { Empty, Text, Number, Formula };
    struct Cell {
        Kind kind = Kind::Empty;
        int formatId = 0;
        double number = 0;
        QString text;  // text, or the formula as given (R1C1)
    };

    bool check(int row, int column, const char* operation);
    bool check(const CellRange& range, const char* operation);
    Cell& cellAt(int row, int column);
    const Cell* findCell(int row, int column) const;
    int formatId(const CellFormat& format);
    template <typename Change>
    void changeFormat(const CellRange& range, Change change);
    bool isCovered(int row, int column) const;  // inside a merge but not its top-left cell
    struct Evaluation;  // formula values worked out so far, and the formulas being worked out
    std::optional<double> cellNumber(int row, int column, Evaluation& evaluation) const;
    QString cellText(const Cell& cell, int row, int column, Evaluation& evaluation) const;
    QString writeWorkbook(const QString& path, QStringList& truncated) const;

    QString m_sheetName;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<CellFormat> m_formats;
    QList<CellRange> m_merges;
    std::map<int, double> m_rowHeights;
    std::map<int, double> m_columnWidths;
    PrintSetup m_print;
    QString m_error;
};

}  // namespace zelta::exchange
