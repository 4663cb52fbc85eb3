#include "exchange/DelimitedTextReader.h"

#include <QFile>
#include <QStringDecoder>

namespace zelta::exchange {

namespace {

constexpr qint64 kMaxTextSize = 512ll * 1024 * 1024;

}  // namespace

std::optional<QString> DelimitedTextReader::decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8);
        return QString(utf8.decode(QByteArrayView(bytes).sliced(3)));
    }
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

SheetGrid DelimitedTextReader::parse(const QString& text, QChar separator) {
    SheetGrid grid;
    int row = 1;
    int column = 1;
    QString field;
    bool quoted = false;  // inside a quoted part
    bool fieldStarted = false;
    auto endField = [&] {
        grid.setCell(row, column, field);
        field.clear();
        fieldStarted = false;
        ++column;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 1;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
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
        if (ch == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (ch == separator) {
            endField();
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
            endRow();
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || column > 1) endField();
    return grid;
}

SheetReadResult DelimitedTextReader::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SheetReadResult::failure(file.errorString());
    if (file.size() > kMaxTextSize)
        return SheetReadResult::failure(QStringLiteral("file too large"));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return SheetReadResult::failure(QStringLiteral("%1 is empty").arg(path));
    const auto text = decode(bytes);
    if (!text) return SheetReadResult::failure(QStringLiteral("%1 is not text").arg(path));
    return SheetReadResult::success(parse(*text, detectSeparator(*text)));
}

}  // namespace zelta::exchange
