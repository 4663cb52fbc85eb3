#include "exchange/CellValueText.h"

#include <QDate>
#include <QTime>
#include <cmath>

#include "exchange/NumberText.h"

namespace zelta::exchange {

namespace {

// Serial numbers of days that a spreadsheet shows as a date: up to 9999-12-31.
constexpr double kMaxDateSerial = 2958466.0;

QString dateText(double serial, bool date1904) {
    const qint64 days = static_cast<qint64>(std::floor(serial));
    if (date1904) return QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd");
    // The 1900 system counts a 29 February 1900 that never was.
    if (days == 60) return QStringLiteral("1900-02-29");
    const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(days).toString(u"yyyy-MM-dd");
}

QString timeText(double serial) {
    const double fraction = serial - std::floor(serial);
    const int seconds = static_cast<int>(std::lround(fraction * 86400)) % 86400;
    return QTime(0, 0).addSecs(seconds).toString(u"HH:mm:ss");
}

}  // namespace

ValueKind CellValueText::kindOfBuiltInFormat(int id) {
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 ||
        (id >= 50 && id <= 54) || id == 57 || id == 58) {
        return ValueKind::Date;
    }
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56) {
        return ValueKind::Time;
    }
    return ValueKind::Number;
}

ValueKind CellValueText::kindOfFormatCode(const QString& code) {
    // Only the codes that show a number count; quoted text, escaped characters, fills,
    // colours and locale tags say nothing about dates.
    QString bare;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0) break;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" ||
                inside == u"s" || inside == u"ss") {
                bare += inside;  // elapsed time
            }
            i = end;
        } else {
            bare += ch.toLower();
        }
    }
    bare.remove(QStringLiteral("am/pm"));
    bare.remove(QStringLiteral("a/p"));
    bare.remove(QStringLiteral("general"));
    bare.remove(QStringLiteral("上午/下午"));
    const bool hasHourOrSecond = bare.contains(u'h') || bare.contains(u's');
    if (bare.contains(u'y') || bare.contains(u'd') || (bare.contains(u'm') && !hasHourOrSecond)) {
        return ValueKind::Date;
    }
    return hasHourOrSecond ? ValueKind::Time : ValueKind::Number;
}

QString CellValueText::number(double value, ValueKind kind, bool date1904) {
    // Beyond the days a spreadsheet can show as a date (before 1900 or after 9999), a date
    // cell shows its number.
    if (kind != ValueKind::Number && !(value >= 0 && value < kMaxDateSerial))
        kind = ValueKind::Number;
    switch (kind) {
        case ValueKind::Date:
            return dateText(value, date1904);
        case ValueKind::Time:
            return timeText(value);
        case ValueKind::Number:
            break;
    }
    return NumberText::general(value);
}

}  // namespace zelta::exchange
