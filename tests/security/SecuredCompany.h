#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "TestDatabase.h"
#include "db/DbError.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "evaluation/EvaluationFixture.h"
#include "org/EmployeeRecord.h"
#include "org/Permissions.h"
#include "org/StaffRegister.h"
#include "setup/ServerSecurity.h"
#include "setup/ShippedRows.h"

namespace zelta::test {

namespace ev = evaluation;
namespace roles = db::roles;

// A small company on a secured server database:
//   综合部 (the administrator's unit): admin (every right, global scope), alice and bob,
//   ordinary employees (the rights every new login gets, personal scope);
//   销售部: carol, its head, who holds only the pay-management and result-detail rights,
//   with the scope of her own unit; dave, an ordinary employee there.
// The current project has an object and a table for alice, bob and dave (alice is the main
// evaluator of dave's table, admin of the others'), each with an item, a note, an opinion
// and a score history row; and a pay run pays all three.
class SecuredCompany : public ::testing::Test {
public:
    void SetUp() override {
        t_ = std::make_unique<TestDatabase>();
        if (!t_->isPostgres()) GTEST_SKIP() << "server roles exist only on a PostgreSQL server";
        db::Database& d = t_->db();
        // The shipped administrator exists before the installation, like every login of a
        // database converted later: he gets his role with the others.
        setup::security::install(d);
        ASSERT_EQ(setup::security::createRolesForExistingLogins(d), 1);
        admin = t_->adminId();

        alice = employee(QStringLiteral("A001"), QStringLiteral("艾丽斯"), t_->adminPostId());
        bob = employee(QStringLiteral("B001"), QStringLiteral("鲍勃"), t_->adminPostId());
        db::inTransaction(d, [&] {
            const auto sales = setup::shipped::createAdministrator(d, QStringLiteral("C001"), QStringLiteral("Carol-1"),
                                                                   QStringLiteral("卡罗尔"), QStringLiteral("销售部"),
                                                                   QStringLiteral("主管岗"));
            carol = sales.eId;
            salesPost = sales.postId;
            salesUnit = sales.unitId;
        });
        ASSERT_TRUE(org::SetActionRights(d, {carol}, allActions(), false));
        ASSERT_TRUE(org::SetActionRights(d, {carol}, {17, 25}, true));
        ASSERT_TRUE(org::SetDataScope(d, {carol}, 2));
        dave = employee(QStringLiteral("D001"), QStringLiteral("戴夫"), salesPost);
        // Everyone gets a password of his own, to be changed at the first login.
        for (const auto& [who, pw] : {std::pair{admin, "Admin-1"}, std::pair{alice, "Alice-1"}, std::pair{bob, "Bob-1"},
                                      std::pair{carol, "Carol-1"}, std::pair{dave, "Dave-1"}}) {
            ASSERT_TRUE(org::ResetPasswords(d, {who}, QString::fromLatin1(pw)));
            passwordOf[who] = QString::fromLatin1(pw);
        }

        const qint64 project = ev::addProject(d, QStringLiteral("年度考核"));
        for (const auto& [who, main] : {std::pair{alice, admin}, std::pair{bob, admin}, std::pair{dave, alice}}) {
            const qint64 eo = ev::addEmployeeObject(d, project, who, 100, admin);
            const qint64 et = ev::addTable(d, eo, QStringLiteral("考核表"), who == dave ? 60 : 100, 100, who, main);
            ev::addItem(d, et, QStringLiteral("指标"), 100);
            d.exec(QStringLiteral("update ExamObject set EO_Judge='总体评价', EO_Sum=88 where EO_ID=?"), {eo});
            d.exec(QStringLiteral("update ExamTable set ET_AdminIdea='主评意见' where ET_ID=?"), {et});
            d.exec(QStringLiteral("insert into PerNote(ET_ID,PN_Info,PN_Check) values (?,'绩效信息',0)"), {et});
            d.exec(QStringLiteral("insert into ScoreHistory(SH_UserID,SH_Kind,EO_ID,ET_ID,SH_Field,SH_NewValue) "
                                  "values (?,1,?,?,'ED_AdminRight',90)"),
                   {main, eo, et});
            objectOf[who] = eo;
            tableOf[who] = et;
        }
        // Dave's object has a second table, which admin evaluates and has not audited.
        daveSecond = ev::addTable(d, objectOf[dave], QStringLiteral("第二张表"), 40, 100, dave, admin);
        ev::addItem(d, daveSecond, QStringLiteral("指标"), 100);
        d.exec(QStringLiteral("insert into PerNote(ET_ID,PN_Info,PN_Check) values (?,'绩效信息',0)"), {daveSecond});
        const qint64 set = d.insertReturning(QStringLiteral("insert into ExamAccTem(EAT_Name) values ('月度')"), {},
                                             QStringLiteral("EAT_ID"));
        d.exec(QStringLiteral("insert into ExamAccItems(EAT_ID,EAI_Type,EAI_Name,EAI_Initialize) values (?,4,'绩效工资',1000)"),
               {set});
        const qint64 run = d.insertReturning(QStringLiteral("insert into ExamPayName(EIF_ID,EIF_Name) values (?,'年度考核')"),
                                             {project}, QStringLiteral("EPN_ID"));
        for (qint64 who : {alice, bob, dave})
            d.exec(QStringLiteral("insert into ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay) "
                                  "select cast(? as integer),EAT_ID,cast(? as integer),EAI_ID,EAI_Name,EAI_Type,EAI_Initialize "
                                  "from ExamAccItems where EAT_ID=?"),
                   {run, who, set});
    }

    static QList<int> allActions() {
        QList<int> all;
        for (int a = 0; a < 26; ++a) all << a;
        return all;
    }

    qint64 employee(const QString& num, const QString& name, qint64 post) {
        org::EmployeeRecord r;
        r.num = num;
        r.name = name;
        const auto out = org::CreateEmployee(t_->db(), r, post);
        EXPECT_TRUE(out) << out.message().toStdString();
        return out.eId;
    }

    QString login(qint64 eId) {
        return t_->db().scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {eId}).toString();
    }

    // A connection of the user's own, as any SQL client would make it.
    std::unique_ptr<db::Database> connectAs(qint64 eId) {
        const QString info = roles::connInfoForLogin(t_->pgConnInfo(), login(eId));
        return db::Database::openPostgres(info, passwordOf.at(eId));
    }

    int count(db::Database& d, const QString& sql, const db::Params& params = {}) {
        return d.scalar(sql, params).toInt();
    }

    // Whether a statement is refused by the server or reaches no row.
    static bool refusedOrNothing(db::Database& d, const QString& sql, const db::Params& params = {}) {
        try {
            return d.exec(sql, params) == 0;
        } catch (const db::DbError&) {
            return true;
        }
    }

    // How many rows of each confidential kind `d` reaches for the employee `of`.
    struct Reach {
        int pay, objects, viewObjects, tables, items, notes, history;
        bool operator==(const Reach&) const = default;
    };
    Reach reach(db::Database& d, qint64 of) {
        const qint64 eo = objectOf.at(of), et = tableOf.at(of);
        return {count(d, QStringLiteral("select count(*) from ExamEmpPayData where E_ID=?"), {of}),
                count(d, QStringLiteral("select count(*) from ExamObject where EO_ID=?"), {eo}),
                count(d, QStringLiteral("select count(*) from V_EmpObject where EO_ID=?"), {eo}),
                count(d, QStringLiteral("select count(*) from ExamTable where ET_ID=?"), {et}),
                count(d, QStringLiteral("select count(*) from ExamData where ET_ID=?"), {et}),
                count(d, QStringLiteral("select count(*) from PerNote where ET_ID=?"), {et}),
                count(d, QStringLiteral("select count(*) from ScoreHistory where EO_ID=?"), {eo})};
    }

    std::unique_ptr<TestDatabase> t_;
    qint64 admin = 0, alice = 0, bob = 0, carol = 0, dave = 0, salesPost = 0, salesUnit = 0, daveSecond = 0;
    std::map<qint64, qint64> objectOf, tableOf;
    std::map<qint64, QString> passwordOf;
};


}  // namespace zelta::test
