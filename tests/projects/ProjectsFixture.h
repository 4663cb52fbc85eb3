/*
 * Test fixture that owns a TestDatabase and writes appraisal rows straight into it, bypassing the
 * project operations under test. Helpers insert units, employees, projects, objects, tables, items
 * with scale descriptions and an active grade template, each returning the new id where it has
 * one. Callers chain them: a project id goes into object(), an object id into table(), a table id
 * into item(). The fixture numbers units and employee numbers itself, so ids and codes follow
 * creation order within one fixture.
 */
#pragma once

#include <QDate>
#include <QString>

#include "TestDatabase.h"
#include "appraisal/Projects.h"
#include "db/Database.h"

namespace zelta::test {

// The rows the project operations read and write, written directly: units (Organize rows),
// employees, projects, objects, tables, items and scale descriptions, and a grade template.
class ProjectsDb {
  public:
    // Defaults to the bare schema; TestDatabase::Shipped also loads the shipped contents.
    explicit ProjectsDb(TestDatabase::Contents contents = TestDatabase::Schema)
        : t(contents), db(t.db()) {}

    // Unit ids are assigned here, not by the database: the first unit is 101, the next 102, and so
    // on. Each id is written as ST_ID.
    qint64 unit(const QString& name) {
        const qint64 id = ++unitIds_;
        db.exec(QStringLiteral("insert into Organize(ST_ID,O_Name) values (?,?)"), {id, name});
        return id;
    }
    // Employee numbers count per fixture: the first employee is P001, the second P002. A non-zero
    // state marks the employee as not active; SmallOrg uses 1 for its suspended employee.
    qint64 employee(const QString& name, int state = 0) {
        ++staff_;
        return db.insertReturning(
            QStringLiteral(
                "insert into Employee(E_Num,E_Name,E_State,E_Dpt,E_Post) values (?,?,?,?,?)"),
            {QStringLiteral("P%1").arg(staff_, 3, 10, QLatin1Char('0')), name, state,
             QStringLiteral("部门"), QStringLiteral("岗位")},
            QStringLiteral("E_ID"));
    }
    // Saved through SaveProject, so the row passes the same checks as a real save, always for
    // 2026-01-01 to 2026-12-31. ifOld then flags the project as old by a direct update.
    qint64 project(const QString& name, bool ifOld = false) {
        appraisal::ProjectRow p;
        p.name = name;
        p.beginTime = QDate(2026, 1, 1);
        p.endTime = QDate(2026, 12, 31);
        const qint64 id = appraisal::SaveProject(db, p).id;
        if (ifOld)
            db.exec(QStringLiteral("update ExamItemFlow set EIF_IfOld=1 where EIF_ID=?"), {id});
        return id;
    }
    // Only project, class (0 unit, 1 employee) and appraisee are set; every flag and score keeps
    // its column default.
    qint64 object(qint64 eifId, int cls, qint64 accept) {
        return db.insertReturning(
            QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values (?,?,?)"),
            {eifId, cls, accept}, QStringLiteral("EO_ID"));
    }
    // Every table points at template 7 (模板), totals 100, and has assessor 1 自评人 and reviewer 2
    // 主评人. Callers only choose the object, the name and the weight.
    qint64 table(qint64 eoId, const QString& name, int power) {
        return db.insertReturning(
            QStringLiteral(
                "insert into "
                "ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_Power,ET_NowTotal,ET_AcceptMan,"
                "ET_AcceptName,ET_AdminMan,ET_AdminName) values "
                "(?,?,7,'模板',?,100,1,'自评人',2,'主评人')"),
            {eoId, name, power}, QStringLiteral("ET_ID"));
    }
    // Writes the item, then `scales` scale descriptions named "<text> 标度<n>" with EDC_Exp n for n
    // from 1. Tests tie copied descriptions to their items through that text.
    qint64 item(qint64 etId, const QString& text, double point, int scales) {
        const qint64 id = db.insertReturning(
            QStringLiteral("insert into "
                           "ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,ED_Aim,ED_Sum,ED_DownEDC) "
                           "values (?,3,?,?,'目标',5,-1)"),
            {etId, text, point}, QStringLiteral("ED_ID"));
        for (int s = 0; s < scales; ++s)
            db.exec(QStringLiteral(
                        "insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,?,?)"),
                    {id, QStringLiteral("%1 标度%2").arg(text).arg(s + 1), s + 1});
        return id;
    }
    // An active grade template: 90-100 "优秀", 80-89 "良好", 0-79 "一般".
    void grades() {
        // CM_Flag 1 makes this the active template. Without a call to grades(), ending a project
        // writes 无.
        const qint64 cm = db.insertReturning(
            QStringLiteral(
                "insert into CompanyModel(CM_Name,CM_Total,CM_Flag) values ('百分制',100,1)"),
            {}, QStringLiteral("CM_ID"));
        const struct {
            const char* name;
            int max, min;
        } bands[] = {{"优秀", 100, 90}, {"良好", 89, 80}, {"一般", 79, 0}};
        for (const auto& b : bands)
            db.exec(QStringLiteral(
                        "insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min) values (?,?,?,?)"),
                    {cm, QString::fromUtf8(b.name), b.max, b.min});
    }

    // Reads the first column of the first row as an int; it suits count queries.
    int count(const QString& sql, const db::Params& params = {}) {
        return db.scalar(sql, params).toInt();
    }
    int objects(qint64 eifId, int cls) {
        return count(
            QStringLiteral("select count(*) from ExamObject where EIF_ID=? and EO_Class=?"),
            {eifId, cls});
    }
    // Deleted projects are ignored even if their EIF_NowFlag is still 1.
    int currentProjects() {
        return count(QStringLiteral(
            "select count(*) from ExamItemFlow where EIF_NowFlag=1 and EIF_IsDel=0"));
    }

    // Must stay declared before `db`: members are built in declaration order, and `db` binds to
    // t.db() in the constructor's initializer list.
    TestDatabase t;
    db::Database& db;

  private:
    qint64 unitIds_ = 100;
    int staff_ = 0;
};

}  // namespace zelta::test
