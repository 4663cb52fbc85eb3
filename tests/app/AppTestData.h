#pragma once

// Small rows the shell tests need, written with the same statements the program uses.
#include <QString>

#include "db/Database.h"
#include "org/StaffAccounts.h"

namespace zelta::test {

// An employee with a login (the default rights of a new login) and no password.
inline qint64 addEmployeeWithLogin(db::Database& db, const QString& num, const QString& name,
                                   const QString& dpt = QString(),
                                   const QString& post = QString()) {
    const qint64 eId = db.insertReturning(
        QStringLiteral(
            "insert into Employee(E_Num,E_Name,E_State,E_Dpt,E_Post) values (?,?,0,?,?)"),
        {num, name, dpt, post}, QStringLiteral("E_ID"));
    org::createLogin(db, eId);
    return eId;
}

// A grade template with bands {name, max, min} in creation order; returns its CM_ID.
struct Band {
    const char* name;
    int max;
    int min;
};
inline qint64 addGradeTemplate(db::Database& db, const QString& name, bool active,
                               std::initializer_list<Band> bands) {
    const qint64 cm = db.insertReturning(
        QStringLiteral(
            "insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_Flag) values (?,?,?,?)"),
        {name, bands.size() ? bands.begin()->max : 100, QStringLiteral("管理员"), active ? 1 : 0},
        QStringLiteral("CM_ID"));
    for (const Band& b : bands)
        db.exec(
            QStringLiteral(
                "insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values (?,?,?,?,?)"),
            {cm, QString::fromUtf8(b.name), b.max, b.min, QStringLiteral("说明")});
    return cm;
}

}  // namespace zelta::test
