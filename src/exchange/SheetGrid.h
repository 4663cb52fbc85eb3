#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace zelta::exchange {

// The cells of a worksheet's used area as text, from A1 to the last row and column that hold
// a value, so that cell(r, c) names the same cell as the sheet. Only the cells that hold a
// value are stored: a lone cell in the sheet's last column or row costs one entry, not a
// padded row. cell() answers empty text for anything else.
class SheetGrid {
  public:
    // Records a value; empty text leaves the area as it is. Positions outside the sheet
    // (rows 1..1048576, columns 1..16384) are ignored.
    void setCell(int row, int column, const QString& text);

    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    // Cells holding a value, and their characters in all: what reading the sheet has cost.
    qsizetype cellCount() const { return m_cells.size(); }
    qint64 characterCount() const { return m_characters; }
    QString cell(int row, int column) const;

    // A cell whose value the file holds but which could not be read, such as a formula whose
    // saved result is missing or damaged: it stays empty (no stand-in such as 0), counts in
    // the used area, and an import says so for its row.
    void markUnreadable(int row, int column);
    bool isUnreadable(int row, int column) const {
        return !m_unreadable.isEmpty() && m_unreadable.contains(key(row, column));
    }
    qsizetype unreadableCount() const { return m_unreadable.size(); }

  private:
    static quint64 key(int row, int column) {
        return (static_cast<quint64>(row) << 16) | static_cast<quint64>(column);
    }

    QHash<quint64, QString> m_cells;
    QSet<quint64> m_unreadable;
    int m_rowCount = 0;
    int m_columnCount = 0;
    qint64 m_characters = 0;
};

}  // namespace zelta::exchange
