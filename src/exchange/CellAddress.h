#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace zelta::exchange {

// A1-style cell names: column letters and row numbers, both counted from 1.
class CellAddress {
  public:
    static constexpr int kMaxRow = 1048576;
    static constexpr int kMaxColumn = 16384;

    static bool isValid(int row, int column) {
        return row >= 1 && row <= kMaxRow && column >= 1 && column <= kMaxColumn;
    }
    // 1 -> "A", 27 -> "AA"; empty for a column outside the sheet.
    static QString columnName(int column);
    // "B3", or "$B$3" with both parts absolute.
    static QString name(int row, int column, bool absoluteRow = false, bool absoluteColumn = false);

    struct Position {
        int row = 0;
        int column = 0;
    };
    // Parses "B3" or "$B$3" (letters in either case); nullopt when it is not a cell inside the
    // sheet. A name without a row ("B") is refused.
    static std::optional<Position> parse(QStringView text);
    // Column letters alone ("AB" -> 28); 0 when they do not name a column.
    static int columnNumber(QStringView letters);
};

}  // namespace zelta::exchange
