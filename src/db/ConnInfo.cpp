/*
 * Reads a libpq-style connection text into ordered key/value pairs and writes them back for
 * display without the password. parseConnInfo walks the text once with a single index, reading a
 * key, then "=", then a value. It stops at the first malformed pair with an error that names only
 * the key. shown() adds quotes and backslashes again, so a value with blanks, quotes or
 * backslashes reads back the same through parseConnInfo. value() looks a key up among the parsed
 * pairs.
 */
#include "db/ConnInfo.h"

#include <QStringList>

namespace zelta::db {

namespace {

bool isBlank(QChar c) { return c.isSpace(); }

}  // namespace

// Returns the first pair with that key, so a key written twice yields its first value; an absent
// key gives an empty string, the same as an empty value.
QString ConnInfo::value(const QString& key) const {
    for (const auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

QString ConnInfo::shown() const {
    QStringList parts;
    for (const auto& [k, v] : params) {
        if (k == QLatin1String("password")) continue;
        QString text = v;
        // Example: a'b is shown as 'a\'b', and an empty value as '', so the pair survives being
        // read back.
        if (text.isEmpty() || text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\'')) ||
            text.contains(QLatin1Char('\\'))) {
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
            text = QLatin1Char('\'') + text + QLatin1Char('\'');
        }
        parts << k + QLatin1Char('=') + text;
    }
    return parts.join(QLatin1Char(' '));
}

ConnInfo parseConnInfo(const QString& text) {
    ConnInfo out;
    const int n = text.size();
    int i = 0;
    while (true) {
        while (i < n && isBlank(text.at(i))) ++i;
        if (i >= n) break;
        // The key: up to a blank or "=".
        const int keyStart = i;
        while (i < n && !isBlank(text.at(i)) && text.at(i) != QLatin1Char('=')) ++i;
        // Keys are lowered so "HOST" and "host" are the same parameter for value() and
        // openPostgres.
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        while (i < n && isBlank(text.at(i))) ++i;
        // Also catches a key left alone at the end of the text, such as "host", and a text
        // starting with "=", whose key is empty.
        if (key.isEmpty() || i >= n || text.at(i) != QLatin1Char('=')) {
            out.error = QStringLiteral("连接串格式错误：参数“%1”后缺少“=”").arg(key);
            return out;
        }
        ++i;
        while (i < n && isBlank(text.at(i))) ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i);
                // A backslash that is the last character is kept as it is; the loop then ends
                // without a closing quote and the pair is refused.
                if (c == QLatin1Char('\\') && i + 1 < n) {
                    value += text.at(i + 1);
                    i += 2;
                } else if (c == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += c;
                    ++i;
                }
            }
            if (!closed) {
                out.error = QStringLiteral("连接串格式错误：参数“%1”的引号没有结束").arg(key);
                return out;
            }
        } else {
            while (i < n && !isBlank(text.at(i))) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n) ++i;
                value += text.at(i);
                ++i;
            }
        }
        out.params.push_back({key, value});
    }
    return out;
}

}  // namespace zelta::db
