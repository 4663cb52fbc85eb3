#pragma once

#include <QString>

namespace zelta::exchange {

// What a number format makes of a number: a plain number, a date or a time of day.
enum class ValueKind { Number, Date, Time };

// The text a spreadsheet cell shows for a number under its format, shared by the .xlsx and
// .xls readers: numbers as General shows them, dates as "yyyy-MM-dd", times as "HH:mm:ss".
class CellValueText {
  public:
    // The kind of a built-in number format (14 "m/d/yy" is a date, 20 "h:mm" a time, ...).
    static ValueKind kindOfBuiltInFormat(int id);
    // The kind of a format code such as "yyyy\-mm\-dd" or "[h]:mm"; quoted text, escapes,
    // colours and locale tags say nothing about dates.
    static ValueKind kindOfFormatCode(const QString& code);
    // `value` shown under a format of `kind`; serials in the 1904 date system when `date1904`.
    static QString number(double value, ValueKind kind, bool date1904);
};

}  // namespace zelta::exchange
