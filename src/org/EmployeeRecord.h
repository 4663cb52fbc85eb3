#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

#include "db/Row.h"

namespace zelta::org {

// One row of Employee as the staff form and the staff import fill it. Windows reach the
// fields by column name (value/setValue) so that a widget can be bound to its column; code
// that builds a record by hand (the import) sets the members directly.
struct EmployeeRecord {
    qint64 id = 0;       // E_ID; 0 for an employee not yet saved
    QString num;         // E_Num
    QString name;        // E_Name
    int state = 0;       // E_State: 0 active, 1 suspended (待岗); kept by the operations
    bool admin = false;  // E_Admin
    QString dpt;         // E_Dpt, kept by the operations (the unit holding his post)
    QString post;        // E_Post, kept by the operations
    QString sex;
    QDate birthday, comeTime;
    QString political, nation, eduLevel, nativePlace, hkszd, paperType, marriageState, healthState,
        bloodType;
    QString paperNumber, workPhone, handSet, email, stature, computerAbility, languageAbility;
    QString like, beGoodAt, memo;
    QByteArray photo;
    QString contractNum, contractSort, engageType;      // EP_Num, EP_Sort, EP_EngageType
    QDate contractBegin, contractEnd;                   // EP_BeginTime, EP_EndTime
    QString contractState, contractText, contractMemo;  // EP_State, EP_text, EP_Memo
    std::array<QString, 10> selfText;                   // E_Self1..E_Self10
    std::array<QDate, 4> selfDate;                      // E_Self11..E_Self14
    std::array<QString, 2> selfMemo;                    // E_Self15, E_Self16

    // The column's value: text as QString, dates as QDate (invalid when empty), E_Admin as
    // bool, E_State as int, E_Photo as QByteArray. Invalid QVariant for an unknown column.
    QVariant value(const QString& column) const;
    // Sets a column from a value of any convertible type; false for an unknown column or
    // for E_ID (which only the database assigns).
    bool setValue(const QString& column, const QVariant& value);

    static EmployeeRecord fromRow(const db::Row& row);

    // The columns the staff form edits and the operations write on save, in table order:
    // everything but E_ID, E_State, E_Dpt and E_Post.
    static const QStringList& editableColumns();
    // The values to write for `columns` (positions from positionsOf), in the same order:
    // number and name trimmed, an empty photo as null. Read by position, so loops over many
    // rows pay no name lookups.
    static std::vector<int> positionsOf(const QStringList& columns);
    QVariantList valuesAt(const std::vector<int>& positions) const;
    QVariantList editableValues() const;
    // Every column this record carries (E_ID first).
    static const QStringList& allColumns();
};

}  // namespace zelta::org
