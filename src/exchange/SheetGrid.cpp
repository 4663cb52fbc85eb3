#include "exchange/SheetGrid.h"

#include <algorithm>

#include "exchange/CellAddress.h"

namespace zelta::exchange {

void SheetGrid::setCell(int row, int column, const QString& text) {
    if (!CellAddress::isValid(row, column)) return;
    const auto found = m_cells.find(key(row, column));
    if (found != m_cells.end()) {
        m_characters -= found->size();
        if (text.isEmpty()) {
            m_cells.erase(found);
        } else {
            *found = text;
            m_characters += text.size();
        }
        return;
    }
    if (text.isEmpty()) return;
    m_cells.insert(key(row, column), text);
    m_characters += text.size();
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

QString SheetGrid::cell(int row, int column) const {
    if (row < 1 || column < 1 || row > m_rowCount || column > m_columnCount) return {};
    return m_cells.value(key(row, column));
}

}  // namespace zelta::exchange
