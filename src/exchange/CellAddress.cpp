/*
 * Converts between column numbers and letters, and between A1 text and row/column pairs, checked
 * against the sheet's bounds.
 */
#include "exchange/CellAddress.h"

namespace zelta::exchange {

QString CellAddress::columnName(int column) {
    if (column < 1 || column > kMaxColumn) return {};
    QString letters;
    while (column > 0) {
        // Bijective base 26 with no zero digit: subtracting 1 at each step maps 26 to "Z" and 27
        // to "AA" (26%26 = 0 gives 'A', then 26/26 = 1 gives 'A').
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// No range check here; an out-of-sheet column yields no letters, so name(3, 0) is "3".
QString CellAddress::name(int row, int column, bool absoluteRow, bool absoluteColumn) {
    QString text;
    if (absoluteColumn) text += u'$';
    text += columnName(column);
    if (absoluteRow) text += u'$';
    text += QString::number(row);
    return text;
}

int CellAddress::columnNumber(QStringView letters) {
    // Three letters reach 18278 ("ZZZ"); the final check stops at 16384, "XFD".
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int column = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') return 0;
        column = column * 26 + (c - u'A' + 1);
    }
    return column <= kMaxColumn ? column : 0;
}

std::optional<CellAddress::Position> CellAddress::parse(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$') ++i;
    const qsizetype lettersStart = i;
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128) ++i;
    const int column = columnNumber(text.mid(lettersStart, i - lettersStart));
    if (column == 0) return std::nullopt;
    if (i < text.size() && text[i] == u'$') ++i;
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    // At most 7 digits keeps toInt from overflowing; "B0" and rows past 1048576 fail isValid. The
    // '$' marks are accepted but not reported.
    if (i != text.size() || i == digitsStart || i - digitsStart > 7) return std::nullopt;
    const int row = text.mid(digitsStart).toInt();
    if (!isValid(row, column)) return std::nullopt;
    return Position{row, column};
}

}  // namespace zelta::exchange
