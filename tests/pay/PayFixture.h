#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "TestDatabase.h"
#include "db/Database.h"
#include "db/SqlValue.h"
#include "setup/Invariants.h"

namespace zelta::test {

// Rows the pay setup tests need: grade templates with grades, employees, pay runs.
inline qint64 addGradeTemplate(db::Database& db, const QString& name, bool active) {
    return db.insertReturning(
        QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_Flag) values "
                       "(?,100,'管理员',?)"),
        {name, active ? 1 : 0}, QStringLiteral("CM_ID"));
}

inline qint64 addGrade(db::Database& db, qint64 cmId, const QString& name, int max, int min) {
    return db.insertReturning(
        QStringLiteral(
            "insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values (?,?,?,?,'说明')"),
        {cmId, name, max, min}, QStringLiteral("CMD_ID"));
}

// An active (state 0) or suspended (state 1) employee.
inline qint64 addStaff(db::Database& db, const QString& name, int state = 0, bool head = false) {
    static int serial = 0;
    return db.insertReturning(
        QStringLiteral(
            "insert into Employee(E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post) values (?,?,?,?,?,?)"),
        {QStringLiteral("P%1").arg(++serial), name, state, db::yesNo(head),
         QStringLiteral("财务部"), QStringLiteral("会计")},
        QStringLiteral("E_ID"));
}

inline int rowCount(db::Database& db, const QString& sql, const db::Params& params = {}) {
    return db.scalar(sql, params).toInt();
}

// Pay data of one employee in one run, one row per visible item of the set, as pay
// generation writes it.
inline qint64 addPayData(db::Database& db, qint64 runId, qint64 eatId, qint64 eId) {
    db.exec(QStringLiteral(
                "insert into "
                "ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay) "
                "select cast(? as integer),EAT_ID,cast(? as "
                "integer),EAI_ID,EAI_Name,EAI_Type,EAI_Initialize "
                "from ExamAccItems where EAT_ID=?"),
            {runId, eId, eatId});
    return runId;
}

inline qint64 addPayRun(db::Database& db, const QString& name) {
    return db.insertReturning(
        QStringLiteral("insert into ExamPayName(EIF_ID,EIF_Name) values (1,?)"), {name},
        QStringLiteral("EPN_ID"));
}

inline void expectSound(db::Database& db) {
    const QStringList faults = setup::invariants::check(db);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace zelta::test

#include <QThread>
#include <functional>
#include <thread>

namespace zelta::test {

// Runs `body` on a second connection to the test database, in a thread of its own (a
// connection belongs to the thread that opened it), while this connection holds an open
// transaction that began as `hold` says; commits that transaction after a pause long enough
// for the other side to reach its check, then waits for the other side.
inline void raceAgainstOpenTransaction(TestDatabase& t,
                                       const std::function<void(db::Database&)>& hold,
                                       const std::function<void(db::Database&)>& body) {
    db::Database& db = t.db();
    db.begin();
    hold(db);
    std::thread other([&t, &body] {
        auto second = t.reopen();
        body(*second);
    });
    QThread::msleep(500);
    db.commit();
    other.join();
}

}  // namespace zelta::test
