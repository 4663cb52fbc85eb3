#include "exchange/SheetGrid.h"

#include <algorithm>

namespace zelta::exchange {

void SheetGrid::setCell(int row, int column, const QString& text) {
    if (row < 1 || column < 1) return;
    if (text.isEmpty()) {
        if (row <= rowCount() && column <= m_rows[row - 1].size())
            m_rows[row - 1][column - 1].clear();
        return;
    }
    if (row > rowCount()) m_rows.resize(row);
    QStringList& cells = m_rows[row - 1];
    if (column > cells.size()) cells.resize(column);
    cells[column - 1] = text;
    m_columnCount = std::max(m_columnCount, column);
}

QString SheetGrid::cell(int row, int column) const {
    if (row < 1 || column < 1 || row > rowCount()) return {};
    const QStringList& cells = m_rows[row - 1];
    return column <= cells.size() ? cells[column - 1] : QString();
}

}  // namespace zelta::exchange
