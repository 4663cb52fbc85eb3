#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zelta::exchange {

// The cells of a worksheet's used area as text, from A1 to the last row and column that hold
// a value, so that cell(r, c) names the same cell as the sheet. Rows are stored ragged (each
// up to its own last value); cell() answers empty text for anything beyond.
class SheetGrid {
  public:
    // Records a value; empty text leaves the area as it is.
    void setCell(int row, int column, const QString& text);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columnCount; }
    QString cell(int row, int column) const;
    const QList<QStringList>& rows() const { return m_rows; }

  private:
    QList<QStringList> m_rows;
    int m_columnCount = 0;
};

}  // namespace zelta::exchange
