#pragma once

#include <algorithm>

namespace zelta::exchange {

// A rectangle of cells given by two corners, rows and columns counted from 1 as in the
// spreadsheet. The corners may come in any order; the constructor puts them top-left first.
struct CellRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    CellRange() = default;
    CellRange(int row1, int column1, int row2, int column2)
        : firstRow(std::min(row1, row2)),
          firstColumn(std::min(column1, column2)),
          lastRow(std::max(row1, row2)),
          lastColumn(std::max(column1, column2)) {}
    static CellRange cell(int row, int column) { return {row, column, row, column}; }

    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool contains(const CellRange& other) const {
        return contains(other.firstRow, other.firstColumn) &&
               contains(other.lastRow, other.lastColumn);
    }
    bool intersects(const CellRange& other) const {
        return firstRow <= other.lastRow && other.firstRow <= lastRow &&
               firstColumn <= other.lastColumn && other.firstColumn <= lastColumn;
    }
    CellRange translated(int rows, int columns) const {
        return {firstRow + rows, firstColumn + columns, lastRow + rows, lastColumn + columns};
    }
    bool operator==(const CellRange&) const = default;
};

}  // namespace zelta::exchange
