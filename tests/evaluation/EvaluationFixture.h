/*
 * Each helper inserts one row and returns its new id through insertReturning, so a test chains
 * them: a project id feeds addEmployeeObject or addUnitObject, the object id feeds addTable, and
 * the table id feeds addItem. Nothing here goes through the appraisal operations, so every derived
 * score and flag starts at whatever the schema gives it, and the tests then drive the real
 * operations on top. number reads one column of one row back for assertions.
 */
#pragma once

// Rows of an appraisal run written straight into a test database: a current project, its
// objects, tables, items and scale descriptions, and the people who score them. Header-only
// so the window tests can share it.

#include <QString>
#include <QStringList>

#include "db/Database.h"

namespace zelta::test::evaluation {

// The counter is one static shared by every call in the process and is never reset between
// fixtures, so employee numbers stay distinct across test databases; the first call gives the
// prefix followed by 0001. Every person is written with state 0.
inline qint64 addPerson(db::Database& db, const QString& name) {
    static int counter = 0;
    return db.insertReturning(
        QStringLiteral("insert into Employee(E_Num,E_Name,E_State) values (?,?,0)"),
        {QStringLiteral("EV%1").arg(++counter, 4, 10, QLatin1Char('0')), name},
        QStringLiteral("E_ID"));
}

// The project always spans the same fixed dates, with the old and deleted flags 0; `current` only
// decides EIF_NowFlag, 1 or 0, which is how tests make a project that is no longer current.
inline qint64 addProject(db::Database& db, const QString& name, bool current = true) {
    return db.insertReturning(
        QStringLiteral(
            "insert into "
            "ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,EIF_IfOld,EIF_IsDel) "
            "values (?,?,?,?,0,0)"),
        {name, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), current ? 1 : 0},
        QStringLiteral("EIF_ID"));
}

// An employee object (class 1) of `person`, or a unit object (class 0) of a new unit `unitName`.
inline qint64 addEmployeeObject(db::Database& db, qint64 eifId, qint64 person, int nowPower,
                                qint64 corrector = 0) {
    // EO_BeginFlag is the result of nowPower == 100, so an object made with weights of, say, 160
    // is stored as not begun; the corrector goes into EO_AdminMan as given, 0 when none is passed.
    return db.insertReturning(
        QStringLiteral("insert into "
                       "ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag,EO_AdminMan) "
                       "values (?,1,?,?,?,?)"),
        {eifId, person, nowPower, nowPower == 100, corrector}, QStringLiteral("EO_ID"));
}

inline qint64 addUnitObject(db::Database& db, qint64 eifId, const QString& unitName, int nowPower,
                            qint64 corrector = 0) {
    // The new unit's ST_ID is 900000 plus the current number of Organize rows, e.g. 900003 with
    // three rows, so ids differ from call to call only while no Organize row is deleted.
    const qint64 stId =
        900000 + db.scalar(QStringLiteral("select count(*) from Organize")).toLongLong();
    db.exec(QStringLiteral("insert into Organize(ST_ID,O_Name) values (?,?)"), {stId, unitName});
    // A unit object stores the unit's ST_ID in EO_Accept, where an employee object stores the
    // person.
    return db.insertReturning(
        QStringLiteral("insert into "
                       "ExamObject(EIF_ID,EO_Class,EO_Accept,EO_NowPower,EO_BeginFlag,EO_AdminMan) "
                       "values (?,0,?,?,?,?)"),
        {eifId, stId, nowPower, nowPower == 100, corrector}, QStringLiteral("EO_ID"));
}

inline qint64 addTable(db::Database& db, qint64 eoId, const QString& name, int power,
                       double fullScore, qint64 selfMan, qint64 mainMan) {
    // Each evaluator id is bound twice, once for the id column and once for the subselect that
    // copies the person's name from Employee. EM_ID is 0, the template name is fixed, fullScore
    // goes to ET_NowTotal and power to ET_Power.
    return db.insertReturning(
        QStringLiteral(
            "insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_NowTotal,ET_Power,ET_AcceptMan,"
            "ET_AcceptName,ET_AdminMan,ET_AdminName) values (?,?,0,?,?,?,?,"
            "(select E_Name from Employee where E_ID=?),?,(select E_Name from Employee where "
            "E_ID=?))"),
        {eoId, name, QStringLiteral("模板"), fullScore, power, selfMan, selfMan, mainMan, mainMan},
        QStringLiteral("ET_ID"));
}

inline qint64 addItem(db::Database& db, qint64 etId, const QString& text, double weight,
                      const QStringList& scales = {}) {
    const qint64 edId = db.insertReturning(
        QStringLiteral(
            "insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point) values (?,0,?,?)"),
        {etId, text, weight}, QStringLiteral("ED_ID"));
    // Each scale text becomes one ExamDataConsult row of the new item, all with EDC_Exp 0; with no
    // scales the item gets none.
    for (const QString& s : scales)
        db.exec(
            QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,?,0)"),
            {edId, s});
    return edId;
}

// Used for flag columns as well as scores, where a set flag reads as a nonzero number.
inline double number(db::Database& db, const QString& sql, qint64 id) {
    return db.scalar(sql, {id}).toDouble();
}

}  // namespace zelta::test::evaluation
