/*
 * Test fixture that writes ended appraisal projects, their objects, tables, scored items and notes
 * straight into the tables, on top of OrgFixture's units, posts and employees. Calls build
 * downward: project returns an EIF_ID for object, object returns an EO_ID for table, and table's
 * ET_ID feeds item and note. ThreeProjects uses it to build one shared organization with three
 * ended projects and one deleted project. The data includes unfinished objects, two employees with
 * the same name and a unit renamed after the first project, so statistics can be checked against
 * known scores.
 */
#pragma once

#include <QDate>
#include <QString>

#include "analysis/AnalysisScope.h"
#include "db/SqlValue.h"
#include "org/OrgFixture.h"

namespace zelta::test {

// Ended appraisal projects with finished (and unfinished) objects, their tables, items and
// notes, written straight into the tables so the statistics under test build nothing of
// their own fixture.
class AnalysisFixture : public OrgFixture {
  public:
    // db_ keeps a reference for the inserts below, so the database must outlive the fixture.
    explicit AnalysisFixture(db::Database& db) : OrgFixture(db), db_(db) {}

    // An ended project (neither current nor deleted).
    qint64 project(const QString& name, bool deleted = false) {
        // The counter picks the month, so the n-th project runs from the 1st to the 28th of month
        // n in 2025; n must stay within 1..12 for a valid QDate. EIF_NowFlag 0 with EIF_IfOld 1
        // makes the project ended, and deleted sets EIF_IsDel.
        const int n = ++projects_;
        return db_.insertReturning(
            QStringLiteral(
                "insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,"
                "EIF_IfOld,EIF_IsDel) values (?,?,?,0,1,?)"),
            {name, QDate(2025, n, 1), QDate(2025, n, 28), deleted ? 1 : 0},
            QStringLiteral("EIF_ID"));
    }

    // An object with its final score and grade; `finished` false leaves EO_EndFlag 0.
    qint64 object(qint64 eifId, int eoClass, qint64 accept, double sum, const QString& grade,
                  bool finished = true) {
        // One sum fills the self, admin and final score columns alike. EO_BeginFlag is set to -1,
        // and finished goes into EO_EndFlag through db::yesNo.
        return db_.insertReturning(
            QStringLiteral(
                "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_BeginFlag,EO_NowPower,"
                "EO_EndFlag,EO_SelfSum,EO_AdminSum,EO_AdminEdit,EO_Sum,EO_CMDName,"
                "EO_IfOneNo,EO_AdminMan,EO_AdminName,EO_AdminEditMemo,EO_Judge) "
                "values (?,?,?,-1,100,?,?,?,0,?,?,0,0,'',?,?)"),
            {eifId, eoClass, accept, db::yesNo(finished), sum, sum, sum, grade,
             QStringLiteral("修正说明"), QStringLiteral("总体评价")},
            QStringLiteral("EO_ID"));
    }
    // Object class 0 stores the unit's node id as EO_Accept, with the grade derived from the
    // score.
    qint64 unitObject(qint64 eifId, const org::TreeNode& unit, double sum, bool finished = true) {
        return object(eifId, 0, unit.id, sum, gradeOf(sum), finished);
    }
    // Object class 1 stores an employee id as EO_Accept.
    qint64 employeeObject(qint64 eifId, qint64 eId, double sum, bool finished = true) {
        return object(eifId, 1, eId, sum, gradeOf(sum), finished);
    }

    // power goes into ET_Power as the table's weight within its object. As with objects, one sum
    // fills the self, admin and final columns, with both flags set to -1.
    qint64 table(qint64 eoId, const QString& name, int power, double sum) {
        return db_.insertReturning(
            QStringLiteral(
                "insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_NowTotal,ET_Power,"
                "ET_AcceptMan,ET_AcceptName,ET_AdminMan,ET_AdminName,ET_SelfFlag,ET_SelfSum,"
                "ET_AdminFlag,ET_AdminSum,ET_Modify,ET_Sum,ET_SelfIdea,ET_AdminIdea,"
                "ET_Interview,ET_ModifyMemo) "
                "values (?,?,0,'模板',100,?,0,'自评人',0,'主评人',-1,?,-1,?,0,?,?,?,?,?)"),
            {eoId, name, power, sum, sum, sum, QStringLiteral("自评总结"),
             QStringLiteral("主评意见"), QStringLiteral("面谈记录"), QStringLiteral("修正描述")},
            QStringLiteral("ET_ID"));
    }
    qint64 item(qint64 etId, const QString& text, double weight, double mark) {
        // Weighted points: a weight of 70 with a mark of 95 gives 70/100 × 95 = 66.5. This value
        // is stored as both self and admin points, while the mark goes into both right columns.
        const double points = weight / 100.0 * mark;
        return db_.insertReturning(
            QStringLiteral("insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,ED_DownEDC,"
                           "ED_SelfRight,ED_SelfPoint,ED_AdminRight,ED_AdminPoint,ED_Sum) "
                           "values (?,0,?,?,-1,?,?,?,?,0)"),
            {etId, text, weight, mark, points, mark, points}, QStringLiteral("ED_ID"));
    }
    void note(qint64 etId, const QString& text) {
        // Every note gets the same fixed date and PN_Check -1.
        db_.exec(QStringLiteral("insert into PerNote(ET_ID,PN_Time,PN_Info,PN_Check,PN_Memo) "
                                "values (?,'2025-01-05',?,-1,'')"),
                 {etId, text});
    }

    // A user's data scope, as the permission window sets it.
    void setScope(qint64 eId, int scope) {
        // Writes the scope to UR_DBRight of that employee's login row; an employee without a
        // UserTable row is left unchanged.
        db_.exec(QStringLiteral("update UserTable set UR_DBRight=? where E_ID=?"), {scope, eId});
    }

    // Each band includes its lower bound: 90 and up, 80 to below 90, 60 to below 80, and below 60.
    // For example, 89.9 falls in the second band and 60 in the third.
    static QString gradeOf(double sum) {
        if (sum >= 90) return QStringLiteral("优秀");
        if (sum >= 80) return QStringLiteral("良好");
        if (sum >= 60) return QStringLiteral("合格");
        return QStringLiteral("不合格");
    }

  private:
    db::Database& db_;
    // Counts calls to project, giving each project its own month.
    int projects_ = 0;
};

// The organization the statistics tests share:
//   root ── 总部 (hq) ── 销售部 (sales, post 销售员: 张三, 张三 again)
//        │           ├── 技术部 (tech, post 工程师: 李四), renamed 研发部 after the first project
//        │           └── post 总经理 (赵六)
//        └── 分公司 (branch, post 经理: 钱七)
// Three ended projects p1..p3; one deleted project. Final scores (U = unfinished):
//   hq 75/85/95   sales 80/90/70U   tech 60/70/80   branch 88/92/90
//   张三#1 90/80/70   张三#2 60/60/60   李四 70/75/100U   赵六 85/85/85   钱七 95/-/-
struct ThreeProjects {
    // Builds everything in a fixed order: the tree, then the employees, then four projects, then
    // the unit and employee objects for each project. The rename runs inside the first iteration,
    // after p1's objects and before those of p2 and p3.
    explicit ThreeProjects(db::Database& db) : f(db) {
        hq = f.unit(f.root(), QStringLiteral("总部"));
        sales = f.unit(hq, QStringLiteral("销售部"));
        tech = f.unit(hq, QStringLiteral("技术部"));
        branch = f.unit(f.root(), QStringLiteral("分公司"));
        salesPost = f.post(sales, QStringLiteral("销售员"));
        techPost = f.post(tech, QStringLiteral("工程师"));
        hqPost = f.post(hq, QStringLiteral("总经理"));
        branchPost = f.post(branch, QStringLiteral("经理"));
        zhang1 = f.employee(sales, salesPost, QStringLiteral("张三"));
        zhang2 = f.employee(sales, salesPost, QStringLiteral("张三"));
        li = f.employee(tech, techPost, QStringLiteral("李四"));
        zhao = f.employee(hq, hqPost, QStringLiteral("赵六"), true);
        qian = f.employee(branch, branchPost, QStringLiteral("钱七"), true);

        p1 = f.project(QStringLiteral("2025年一季度考核"));
        p2 = f.project(QStringLiteral("2025年二季度考核"));
        p3 = f.project(QStringLiteral("2025年三季度考核"));
        deleted = f.project(QStringLiteral("作废的考核"), true);

        const qint64 ps[3] = {p1, p2, p3};
        const double hqS[3] = {75, 85, 95}, salesS[3] = {80, 90, 70}, techS[3] = {60, 70, 80},
                     branchS[3] = {88, 92, 90}, z1[3] = {90, 80, 70}, z2[3] = {60, 60, 60},
                     liS[3] = {70, 75, 100}, zhaoS[3] = {85, 85, 85};
        for (int i = 0; i < 3; ++i) {
            f.unitObject(ps[i], hq, hqS[i]);
            // i != 2 leaves the third-project objects of sales and of the tech employee
            // unfinished.
            f.unitObject(ps[i], sales, salesS[i], i != 2);
            f.unitObject(ps[i], tech, techS[i]);
            f.unitObject(ps[i], branch, branchS[i]);
            const qint64 eo = f.employeeObject(ps[i], zhang1, z1[i]);
            if (i == 0) zhang1P1 = eo;
            f.employeeObject(ps[i], zhang2, z2[i]);
            f.employeeObject(ps[i], li, liS[i], i != 2);
            f.employeeObject(ps[i], zhao, zhaoS[i]);
            if (i == 0) {
                // The branch employee gets an object only in the first project, with a score of
                // 95.
                f.employeeObject(ps[i], qian, 95);
                // The unit is renamed after the first project.
                org::TreeNode n = tech;
                org::RenameTreeNode(db, org::TreeKind::Org, n, QStringLiteral("研发部"));
                tech.text = QStringLiteral("研发部");
            }
        }
        // The deleted project's one hq object scores 10, far from hq's other scores, so it stands
        // out if deleted projects are counted.
        f.unitObject(deleted, hq, 10);
        // Two tables of 张三's first project, the second with notes.
        table1 = f.table(zhang1P1, QStringLiteral("业绩考核表"), 60, 92);
        f.item(table1, QStringLiteral("销售额完成率"), 70, 95);
        f.item(table1, QStringLiteral("回款率"), 30, 85);
        table2 = f.table(zhang1P1, QStringLiteral("能力考核表"), 40, 86);
        f.item(table2, QStringLiteral("沟通能力"), 100, 86);
        f.note(table2, QStringLiteral("三月签下大单"));
    }

    // Pairs an employee id with a data scope as an analysis::Viewer; unlike setScope, nothing is
    // written to the database.
    analysis::Viewer viewer(qint64 eId, int scope) const { return {eId, scope}; }

    AnalysisFixture f;
    org::TreeNode hq, sales, tech, branch, salesPost, techPost, hqPost, branchPost;
    // Ids stay 0 until the constructor fills them.
    qint64 zhang1 = 0, zhang2 = 0, li = 0, zhao = 0, qian = 0;
    qint64 p1 = 0, p2 = 0, p3 = 0, deleted = 0;
    qint64 zhang1P1 = 0, table1 = 0, table2 = 0;
};

}  // namespace zelta::test
