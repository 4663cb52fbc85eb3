/*
 * Keeps a sparse worksheet as text keyed by packed row and column, updating the used area's extent
 * and a running character total as cells are set, cleared or marked unreadable.
 */
#include "exchange/SheetGrid.h"

#include <algorithm>

#include "exchange/CellAddress.h"

namespace zelta::exchange {

void SheetGrid::setCell(int row, int column, const QString& text) {
    if (!CellAddress::isValid(row, column)) return;
    // A value arriving for a cell marked unreadable clears the mark; the isEmpty test skips the
    // lookup when nothing is marked.
    if (!text.isEmpty() && !m_unreadable.isEmpty()) m_unreadable.remove(key(row, column));
    const auto found = m_cells.find(key(row, column));
    if (found != m_cells.end()) {
        m_characters -= found->size();
        // Clearing erases the entry but keeps the row and column counts, so the used area never
        // shrinks.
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

void SheetGrid::markUnreadable(int row, int column) {
    if (!CellAddress::isValid(row, column)) return;
    setCell(row, column, QString());  // a later record of a cell replaces an earlier one
    m_unreadable.insert(key(row, column));
    m_rowCount = std::max(m_rowCount, row);
    m_columnCount = std::max(m_columnCount, column);
}

QString SheetGrid::cell(int row, int column) const {
    // Anything outside the used area is answered empty without a lookup.
    if (row < 1 || column < 1 || row > m_rowCount || column > m_columnCount) return {};
    return m_cells.value(key(row, column));
}

}  // namespace zelta::exchange
