/*
 * Converts dates and money between program values and their stored forms, and builds case-blind
 * LIKE filters. Dates are written as 'yyyy-MM-dd' text and read back from date, date-time or text
 * values. Money keeps a qint64 count of cents and parses or prints decimal text.
 * likeContainsPattern supplies the bound value and likeContains the SQL that uses it.
 */
#include "db/SqlValue.h"

#include <QRegularExpression>
#include <cmath>

namespace zelta::db {

QVariant dateValue(const QDate& date) {
    // A null typed as QString, so the bound null carries a text type.
    if (!date.isValid()) return QVariant(QMetaType::fromType<QString>());
    return formatDate(date);
}

QString formatDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QDate parseDate(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    // Only the first 10 characters count, so a stored time part is ignored; a slash layout is the
    // fallback.
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(s.left(10), QStringLiteral("yyyy/MM/dd"));
    return d;
}

// llround rounds half away from zero, so 2.5 becomes 250 cents.
Money Money::fromDouble(double value) { return fromCents(std::llround(value * 100.0)); }

// Tracing "-1,234.567": commas go, giving 1234*100 + 56, and the third decimal 7 adds 1, so the
// result is -123457 cents. ".5" gives 50. "-" or "." alone is refused, and at most 15 whole digits
// keep the multiplication inside qint64.
bool Money::parse(const QString& text, Money* out) {
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(s);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
    const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString frac = m.captured(3);
    if (whole.size() > 15) return false;
    // Round half away from zero on the third decimal, as a cashier would.
    qint64 cents = whole.toLongLong() * 100;
    const QString two = (frac + QStringLiteral("00")).left(2);
    cents += two.toLongLong();
    if (frac.size() > 2 && frac.at(2) >= QLatin1Char('5')) cents += 1;
    if (m.captured(1) == QLatin1String("-")) cents = -cents;
    *out = fromCents(cents);
    return true;
}

// The sign is printed apart from the absolute value, so -5 cents shows as "-0.05".
QString Money::toString() const {
    const qint64 a = cents_ < 0 ? -cents_ : cents_;
    return QStringLiteral("%1%2.%3")
        .arg(cents_ < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// "50%_off" becomes "%50\%\_off%".
QString likeContainsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('%');
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('%');
    return escaped;
}

// `column` is pasted into the SQL as given, so it must be a column expression; user text goes in
// the bound pattern.
QString likeContains(const QString& column) {
    return QStringLiteral("lower(%1) like lower(?) escape '\\'").arg(column);
}

}  // namespace zelta::db
