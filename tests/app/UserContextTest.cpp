/*
 * Checks what the app layer reads about the logged-in user: the action rights from UserRight, the
 * data scope from UserTable, one field of the employee record, and the company name from the root
 * row of SysTree. Each test starts from a test database with an admin login, adds employees
 * through AppTestData, and then changes rows directly with SQL to reach the edge cases.
 */
#include <gtest/gtest.h>

#include "AppTestData.h"
#include "app/UserContext.h"
#include "org/OrgDetails.h"
#include "db/SqlValue.h"
#include "support/TestDatabase.h"

using namespace zelta;
using app::ApplyActionRights;

namespace {

// Writes the right through db::yesNo, so the stored value takes the database's own yes or no form.
// It only updates, so the row must already exist.
void setRight(db::Database& db, qint64 eId, int action, bool granted) {
    db.exec(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=? and F_Actions=?"),
            {db::yesNo(granted), eId, action});
}

}  // namespace

TEST(ApplyActionRights, FollowsTheRowsOfTheUser) {
    test::TestDatabase t;
    const auto admin = ApplyActionRights(t.db(), t.adminId());
    // The seeded admin has a granting row for every action from 0 to Count - 1.
    for (int a = 0; a < app::action::Count; ++a) EXPECT_TRUE(admin[a]) << "admin action " << a;

    const qint64 e =
        test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    // The default rows of a new login grant only Self, Admin and Modify.
    auto r = ApplyActionRights(t.db(), e);
    for (int a = 0; a < app::action::Count; ++a)
        EXPECT_EQ(r[a],
                  a == app::action::Self || a == app::action::Admin || a == app::action::Modify)
            << a;

    setRight(t.db(), e, app::action::EmpInfo, true);
    setRight(t.db(), e, app::action::Self, false);
    r = ApplyActionRights(t.db(), e);
    EXPECT_TRUE(r[app::action::EmpInfo]);
    EXPECT_FALSE(r[app::action::Self]);
    // Another user's rights are not his.
    EXPECT_TRUE(ApplyActionRights(t.db(), t.adminId())[app::action::Self]);
}

TEST(ApplyActionRights, MissingOrConflictingRowsGrantNothing) {
    test::TestDatabase t;
    db::Database& db = t.db();
    // A missing row disables the action (it is not left enabled).
    db.exec(QStringLiteral("delete from UserRight where E_ID=? and F_Actions=?"),
            {t.adminId(), app::action::EmpInfo});
    // Two rows for one action that disagree: not granted, whichever comes first.
    db.exec(
        QStringLiteral("insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) values (?,?,?,?)"),
        {t.adminId(), QStringLiteral("考核流程管理"), app::action::ExamFlow, db::yesNo(false)});
    // Two rows that agree still grant.
    db.exec(
        QStringLiteral("insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) values (?,?,?,?)"),
        {t.adminId(), QStringLiteral("考核表设计"), app::action::TableDes, db::yesNo(true)});
    // Rows naming no action are ignored, and any non-zero value is true.
    db.exec(QStringLiteral(
                "insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) values (?,'x',26,-1)"),
            {t.adminId()});
    db.exec(QStringLiteral(
                "insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) values (?,'x',-1,-1)"),
            {t.adminId()});
    // Admin is stored as 1 rather than the db::yesNo value, and must still read as granted.
    db.exec(QStringLiteral("update UserRight set UR_IsRight=1 where E_ID=? and F_Actions=?"),
            {t.adminId(), app::action::Admin});

    // EmpInfo is false because its row was deleted, and ExamFlow because its duplicate disagrees.
    // TableDes stays true because both its rows grant, and OpRight, left untouched, keeps the
    // admin's seeded grant.
    const auto r = ApplyActionRights(db, t.adminId());
    EXPECT_FALSE(r[app::action::EmpInfo]);
    EXPECT_FALSE(r[app::action::ExamFlow]);
    EXPECT_TRUE(r[app::action::TableDes]);
    EXPECT_TRUE(r[app::action::Admin]);
    EXPECT_TRUE(r[app::action::OpRight]);

    // A user without any rows may run nothing.
    const auto none = ApplyActionRights(db, 424242);
    for (bool granted : none) EXPECT_FALSE(granted);
}

TEST(GetDataScope, ReadsTheLoginRowAndFallsBackToPersonal) {
    test::TestDatabase t;
    const qint64 e =
        test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    EXPECT_EQ(app::GetDataScope(t.db(), t.adminId()), 3);
    EXPECT_EQ(app::GetDataScope(t.db(), e), 1);  // the column default of a new login
    struct Case {
        int stored;
        int scope;
    };
    for (const Case c : {Case{2, 2}, Case{3, 3}, Case{1, 1}, Case{0, 1}, Case{7, 1}, Case{-3, 1}}) {
        // The direct update afterwards writes c.stored into UR_DBRight in any case, so
        // GetDataScope reads exactly that value. Only 1, 2 and 3 come back as stored; 0, 7 and -3
        // fall back to 1.
        org::setDataScope(t.db(), e, c.stored);
        t.db().exec(QStringLiteral("update UserTable set UR_DBRight=? where E_ID=?"),
                    {c.stored, e});
        EXPECT_EQ(app::GetDataScope(t.db(), e), c.scope) << "stored " << c.stored;
    }
    EXPECT_EQ(app::GetDataScope(t.db(), 424242), 1);  // no login row
}

TEST(GetEmployeeField, SelectsUnitPostOrName) {
    test::TestDatabase t;
    const qint64 e =
        test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"),
                                   QStringLiteral("财务部"), QStringLiteral("会计"));
    EXPECT_EQ(app::GetEmployeeField(t.db(), e, app::FieldDpt), QStringLiteral("财务部"));
    EXPECT_EQ(app::GetEmployeeField(t.db(), e, app::FieldPost), QStringLiteral("会计"));
    EXPECT_EQ(app::GetEmployeeField(t.db(), e, app::FieldName), QStringLiteral("张三"));
    // A field code other than unit, post or name gives an empty string, and so does an unknown
    // employee.
    EXPECT_EQ(app::GetEmployeeField(t.db(), e, 4), QString());
    EXPECT_EQ(app::GetEmployeeField(t.db(), 424242, app::FieldName), QString());
}

TEST(ReadCompanyName, IsTheRootNodeName) {
    test::TestDatabase t;
    EXPECT_EQ(org::ReadCompanyName(t.db()), QStringLiteral("测试公司"));
    // The company name is the ST_Info of the SysTree row with ST_IDClass 0; once that row is
    // deleted, the result is an empty string.
    t.db().exec(QStringLiteral("update SysTree set ST_Info=? where ST_IDClass=0"),
                {QStringLiteral("北方机械有限公司")});
    EXPECT_EQ(org::ReadCompanyName(t.db()), QStringLiteral("北方机械有限公司"));
    t.db().exec(QStringLiteral("delete from SysTree where ST_IDClass=0"));
    EXPECT_EQ(org::ReadCompanyName(t.db()), QString());
}
