/*
 * Turns a file's bytes into a sheet in three steps that read runs in order. decode picks an
 * encoding and yields text. detectSeparator chooses tab or comma from the first line. parse walks
 * the text one character at a time and fills cells row by row. parse stops at the first field
 * beyond the sheet or the first grid past the sheet limits; an unclosed quote is reported once the
 * scan ends.
 */
#include "exchange/DelimitedTextReader.h"

#include <QFile>
#include <QStringDecoder>

#include "exchange/CellAddress.h"

namespace zelta::exchange {

std::optional<QString> DelimitedTextReader::decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8);
        return QString(utf8.decode(QByteArrayView(bytes).sliced(3)));
    }
    // The NUL check below comes after this branch because UTF-16 text holds a NUL byte for every
    // ASCII character.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        const QString text = utf16.decode(QByteArrayView(bytes).sliced(2));
        if (utf16.hasError()) return std::nullopt;
        return text;
    }
    // Without a byte-order mark a NUL byte means binary data, not text.
    if (bytes.contains('\0')) return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Bytes that are not valid UTF-8 get one more try as GB18030; where that codec is not
    // available, the text is refused.
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid()) return std::nullopt;
    text = gb18030.decode(bytes);
    if (gb18030.hasError()) return std::nullopt;
    return text;
}

QChar DelimitedTextReader::detectSeparator(const QString& text) {
    bool quoted = false;
    for (QChar ch : text) {
        if (ch == u'"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (ch == u'\t') return u'\t';
            if (ch == u'\n' || ch == u'\r') break;
        }
    }
    return u',';
}

SheetReadResult DelimitedTextReader::parse(const QString& text, QChar separator) {
    SheetGrid grid;
    int row = 1;
    int column = 1;
    int line = 1;       // line of the file, counting breaks inside quoted fields too
    int quoteLine = 0;  // line where the open quoted field began
    QString field;
    bool quoted = false;  // inside a quoted part
    bool fieldStarted = false;
    std::optional<SheetReadResult> over;
    // Stores the field at (row, column) and moves to the next column. A non-empty field outside
    // CellAddress's range fails with the current line. The grid's limits are checked after every
    // field, so an oversized file stops early.
    auto endField = [&] {
        if (!field.isEmpty() && !CellAddress::isValid(row, column) && !over) {
            over =
                SheetReadResult::failure(QStringLiteral("line %1 beyond the sheet").arg(line),
                                         QStringLiteral("第%1行超出了工作表的范围（%2行、%3列）。")
                                             .arg(line)
                                             .arg(CellAddress::kMaxRow)
                                             .arg(CellAddress::kMaxColumn));
        }
        grid.setCell(row, column, field);
        field.clear();
        fieldStarted = false;
        ++column;
        if (!over) over = sheetOverLimits(grid);
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 1;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size && !over; ++i) {
        const QChar ch = text[i];
        // Line breaks are counted before anything else, so messages name the right line even
        // inside quoted fields; a CR followed by LF is counted once, at the LF.
        if (ch == u'\n' || (ch == u'\r' && !(i + 1 < size && text[i + 1] == u'\n'))) ++line;
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens a quoted part only at the very start of a field. After the closing quote,
        // further characters join the same field, so "ab"c gives abc, and x"y keeps its quote.
        if (ch == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (ch == separator) {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                ++i;
                ++line;
            }
            endRow();
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (over) return *over;
    // A quote that is never closed would swallow the rest of the file into one cell.
    if (quoted) {
        return SheetReadResult::failure(
            QStringLiteral("unbalanced quote from line %1").arg(quoteLine),
            QStringLiteral("第%1行的引号没有配对的结束引号。").arg(quoteLine));
    }
    // The last field is written unless the text ended right after a line break: a,b followed by a
    // newline gives one row, while a, still gets its empty second cell.
    if (fieldStarted || !field.isEmpty() || column > 1) endField();
    if (over) return *over;
    return SheetReadResult::success(std::move(grid));
}

SheetReadResult DelimitedTextReader::read(const QString& path) {
    QByteArray bytes;
    if (auto failed = readWholeFile(path, bytes)) return *failed;
    if (bytes.isEmpty()) return SheetReadResult::failure(QStringLiteral("%1 is empty").arg(path));
    const auto text = decode(bytes);
    if (!text) return SheetReadResult::failure(QStringLiteral("%1 is not text").arg(path));
    return parse(*text, detectSeparator(*text));
}

}  // namespace zelta::exchange
