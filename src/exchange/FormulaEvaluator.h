#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zelta::exchange {

// Computes the value that a written formula is stored with, so that a reader which does not
// recalculate (or a viewer set never to) shows the right total. Handles what the exports
// write: SUM over cells and ranges, numbers, + - * / and parentheses, in A1 notation.
class FormulaEvaluator {
  public:
    // Value of a cell for a formula: its number, 0 for text or nothing.
    using CellValue = std::function<double(int row, int column)>;

    // nullopt when the formula holds something outside that set; division by zero too.
    // Cells beyond `lastRow` or `lastColumn` are taken as empty, so a range over a whole
    // sheet costs no more than the cells in use.
    static std::optional<double> evaluate(const QString& a1Formula, const CellValue& cellValue,
                                          int lastRow, int lastColumn);
};

}  // namespace zelta::exchange
