#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace zelta::db {

// Yes/No columns hold -1 (true) and 0 (false); every write goes through here so that a 1
// never lands where "=-1" is tested. Reads treat any non-zero value as true.
inline int yesNo(bool value) { return value ? -1 : 0; }
inline bool isYes(const QVariant& v) { return !v.isNull() && v.toLongLong() != 0; }

// Dates are stored and bound as 'yyyy-MM-dd' text, never with a time part; an invalid date
// binds as null.
QVariant dateValue(const QDate& date);
QString formatDate(const QDate& date);
QDate parseDate(const QVariant& v);

// Money held exactly to the cent. Stored as a decimal (exact on PostgreSQL, nearest double on
// SQLite) and always read back rounded to the cent, so sums carry no float noise.
class Money {
public:
    Money() = default;
    static Money fromCents(qint64 cents) { Money m; m.cents_ = cents; return m; }
    static Money fromDouble(double value);
    // Accepts "1234.5", "1,234.50", "-3"; returns false on anything else.
    static bool parse(const QString& text, Money* out);

    qint64 cents() const { return cents_; }
    double toDouble() const { return cents_ / 100.0; }
    QString toString() const;  // "1234.50"

    Money operator+(Money o) const { return fromCents(cents_ + o.cents_); }
    Money operator-(Money o) const { return fromCents(cents_ - o.cents_); }
    Money& operator+=(Money o) { cents_ += o.cents_; return *this; }
    Money& operator-=(Money o) { cents_ -= o.cents_; return *this; }
    bool operator==(const Money&) const = default;
    auto operator<=>(const Money&) const = default;

private:
    qint64 cents_ = 0;
};

// A LIKE pattern that finds `text` anywhere, with the user's own %, _ and \ taken literally.
// Use with likeContains() so both engines compare without regard to letter case.
QString likeContainsPattern(const QString& text);
// "lower(<column>) like lower(?) escape '\'"
QString likeContains(const QString& column);

}  // namespace zelta::db

Q_DECLARE_METATYPE(zelta::db::Money)
