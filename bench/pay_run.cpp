// Pay generation for 10,000 members beside the floor (the same rows written by bare prepared
// inserts in one transaction), and loading the pay sheet of those 10,000 members.
//
//   bench_pay_run
//
// Prints the times, the ratio of generation to the floor (goal at most 3) and whether the
// sheet loads in under a second.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "db/Database.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "pay/AccountSets.h"
#include "pay/PayLevels.h"
#include "pay/PayRun.h"
#include "pay/PaySheet.h"

using namespace zelta;

namespace {

// Number of employees that build writes. Each one is a member of the account set and an exam
// object, and the floor writes one pay row per member for each item of the account set.
constexpr int kMembers = 10000;

// Ids that later steps need: the account set (eat), the appraisal flow (eif) and the root node of
// SysTree (root).
struct World {
    qint64 eat = 0, eif = 0, root = 0;
};

World build(db::Database& db) {
    World w;
    db::inTransaction(db, [&] { setup::shipped::fillInitialRows(db, QStringLiteral("基准公司")); });
    w.root = db.scalar(QStringLiteral("select ST_ID from SysTree where ST_IDClass=0")).toLongLong();
    const qint64 cm = db.insertReturning(
        QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_Flag) values ('基准',100,1)"),
        {}, QStringLiteral("CM_ID"));
    // Five bands with maxima 100, 80, 60, 40, 20 and minima 80, 60, 40, 20, 0.
    for (int g = 0; g < 5; ++g)
        db.exec(QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min) values (?,?,?,?)"),
                {cm, QStringLiteral("档%1").arg(g), 100 - g * 20, 80 - g * 20});
    const qint64 pl = pay::CreatePayLevel(db, QStringLiteral("普通")).id;
    // These three updates have no where clause, so every row in each table takes the values,
    // whether it was shipped or just created.
    db.exec(QStringLiteral("update PayLevel set PL_IsOgn=-1,PL_OgnLevel=1"));
    db.exec(QStringLiteral("update EmpPay set EP_Mod=1.1,EP_Num=1000"));
    db.exec(QStringLiteral("update OgnPay set OP_Mod=0.5,OP_Num=800"));
    w.eat = pay::CreateAccountSet(db, QStringLiteral("帐套")).id;
    for (int i = 0; i < 4; ++i) {
        const qint64 item = pay::AddPayItem(db, w.eat, QStringLiteral("项目%1").arg(i)).id;
        // Item i gets fromCents(10000 + i), which runs from 100.00 to 100.03, and the last
        // argument alternates 1, 2, 1, 2.
        pay::SavePayItemProperties(db, item, db::Money::fromCents(10000 + i), 1 + i % 2);
    }
    w.eif = db.insertReturning(
        QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_NowFlag,EIF_IsDel) values ('基准考核',0,0)"),
        {}, QStringLiteral("EIF_ID"));
    // All 10,000 employees and their rows go into one transaction, and each of the four statements
    // is prepared once for the whole loop.
    db::inTransaction(db, [&] {
        auto emp = db.prepare(QStringLiteral(
            "insert into Employee(E_Num,E_Name,E_State,E_Dpt,E_Post) values (?,?,0,'部门','岗位') "
            "returning E_ID"));
        auto sys = db.prepare(QStringLiteral("insert into EmpSys(E_ID,ES_0,ES_1) values (?,?,?)"));
        auto mem = db.prepare(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"));
        auto obj = db.prepare(QStringLiteral(
            "insert into ExamObject(EIF_ID,EO_Class,EO_Accept,EO_Sum) values (?,?,?,?)"));
        // Ten unit objects (EO_Class 0), with EO_Accept 1000 to 1009 and sums 60, 64, … 96.
        for (int u = 0; u < 10; ++u) obj.execute({w.eif, 0, 1000 + u, 60 + u * 4});
        for (int i = 0; i < kMembers; ++i) {
            const qint64 e = emp.executeReturningId({QStringLiteral("B%1").arg(i), QStringLiteral("员工%1").arg(i)});
            // ES_1 cycles through 1000 to 1009, the same values as the unit objects' EO_Accept, so
            // employee 23 gets 1003.
            sys.execute({e, w.root, 1000 + i % 10});
            mem.execute({e, w.eat, pl});
            // Scores run from 50.0 to 99.9 in tenths and repeat every 500 members: i = 0 gives
            // 50.0, 499 gives 99.9, and 500 gives 50.0 again.
            obj.execute({w.eif, 1, e, 50 + (i % 500) / 10.0});
        }
    });
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto db = db::Database::createSqlite(dir.filePath(QStringLiteral("pay.db")), QStringLiteral("bench"));
    db::schema::create(*db);
    const World w = build(*db);

    // The floor: the same rows by bare prepared inserts, one transaction, into a second run.
    QElapsedTimer t;
    t.start();
    db::inTransaction(*db, [&] {
        QSqlQuery items = db->run(QStringLiteral(
            "select EAI_ID,EAI_Name,EAI_Type,EAI_Initialize from ExamAccItems where EAT_ID=?"), {w.eat});
        // The items are read into memory first, so the insert loop below works on stored values
        // rather than on the open select.
        std::vector<QVariantList> rows;
        while (items.next())
            rows.push_back({items.value(0), items.value(1), items.value(2), items.value(3)});
        auto ins = db->prepare(QStringLiteral(
            "insert into ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay) "
            "values (999,?,?,?,?,?,?)"));
        // Writes one row per member id from 1 to kMembers for each item, all under pay run id 999.
        for (int e = 1; e <= kMembers; ++e)
            for (const auto& r : rows) ins.execute({w.eat, e, r[0], r[1], r[2], r[3]});
    });
    const qint64 floorMs = t.elapsed();
    // The floor's rows are removed without timing, so GeneratePay starts on an empty
    // ExamEmpPayData.
    db->exec(QStringLiteral("delete from ExamEmpPayData"));

    t.restart();
    const auto out = pay::GeneratePay(*db, w.eif, QStringLiteral("基准考核"), w.eat);
    const qint64 generateMs = t.elapsed();
    // The run id for the sheet is fetched after generation and is not timed.
    const qint64 run = pay::GetOrCreatePayRun(*db, w.eif, {});

    t.restart();
    // The sheet is loaded twice: the printed label says the first load also writes totals, and the
    // second load is the one held to the one-second goal.
    const auto sheet = pay::LoadPaySheet(*db, run, w.eat, {w.root, 0, 0});
    const qint64 firstLoadMs = t.elapsed();
    t.restart();
    const auto again = pay::LoadPaySheet(*db, run, w.eat, {w.root, 0, 0});
    const qint64 loadMs = t.elapsed();

    std::printf("members %d paid %d (%s)\n", kMembers, out.paid, qPrintable(out.message));
    std::printf("floor (bare inserts, one transaction): %lld ms\n", static_cast<long long>(floorMs));
    std::printf("GeneratePay: %lld ms, ratio %.2f (goal <= 3)\n", static_cast<long long>(generateMs),
                floorMs > 0 ? double(generateMs) / double(floorMs) : 0.0);
    std::printf("LoadPaySheet first (totals written): %lld ms, rows %zu\n",
                static_cast<long long>(firstLoadMs), sheet.rows.size());
    std::printf("LoadPaySheet again: %lld ms, rows %zu, under 1 s: %s\n",
                static_cast<long long>(loadMs), again.rows.size(), loadMs < 1000 ? "yes" : "no");
    return 0;
}
