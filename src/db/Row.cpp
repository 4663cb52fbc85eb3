/*
 * Reads typed values out of one QSqlRecord by column name, turning whatever the engine returned
 * into what callers expect. Every accessor goes through value and indexOf: a missing column throws
 * DbError, while a null in a present column maps to that accessor's empty value. The numeric
 * accessors also accept a double or text for the same column and convert it.
 */
#include "db/Row.h"

#include <cmath>

#include "db/DbError.h"

namespace zelta::db {

int Row::indexOf(const QString& column) const {
    const int i = record_.indexOf(column);  // QSqlRecord compares names case-blind
    if (i < 0) throw DbError(QStringLiteral("结果中没有字段 %1").arg(column));
    return i;
}

QVariant Row::value(const QString& column) const { return record_.value(indexOf(column)); }

QString Row::text(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return formatDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) return formatDate(v.toDateTime().date());
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers read as "12", not "12.0"
        const double d = v.toDouble();
        // For example, 12.0 gives "12" and 12.5 gives "12.5". The 1e15 bound keeps the conversion
        // to qint64 exact. Other values print with 15 significant digits.
        if (std::floor(d) == d && std::fabs(d) < 1e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

// Uses id's rounding, so 2.6 stored as a double reads as 3.
int Row::integer(const QString& column) const { return int(id(column)); }

qint64 Row::id(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return 0;
    // Doubles and numeric text are rounded to the nearest integer: 3.6 gives 4 and "7" gives 7.
    // Text that is not a number reads as 0.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok) return qint64(std::llround(d));
        return 0;
    }
    return v.toLongLong();
}

double Row::number(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

bool Row::flag(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    // Anything other than a bool is converted to a number, so "0", 0.0 and text that is not a
    // number all read false.
    return v.toDouble() != 0.0;
}

QDate Row::date(const QString& column) const { return parseDate(value(column)); }

Money Row::money(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    // Text is first parsed as Money, so an exact decimal string does not pass through a double.
    // Only if parsing fails does it fall back to fromDouble.
    if (v.typeId() == QMetaType::QString) {
        Money m;
        if (Money::parse(v.toString(), &m)) return m;
    }
    return Money::fromDouble(v.toDouble());
}

QByteArray Row::bytes(const QString& column) const { return value(column).toByteArray(); }

}  // namespace zelta::db
