#include "pay/PayRun.h"

#include <cmath>

#include "app/Lookups.h"
#include "app/Rounding.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "pay/AccountSets.h"
#include "pay/PayOutcome.h"

namespace zelta::pay {

namespace {

// The grade of an object's final score in the project, -1 when there is no object or no band
// holds the rounded score.
qint64 objectGrade(db::Database& db, qint64 eifId, int objectClass, qint64 accept) {
    const auto row = db.selectOne(
        QStringLiteral("select EO_Sum from ExamObject where EO_Class=? and EIF_ID=? and "
                       "EO_Accept=? order by EO_ID"),
        {objectClass, eifId, accept});
    if (!row) return -1;
    return app::GradeIdByScore(db, app::RoundGradeScore(row->number(QStringLiteral("EO_Sum"))));
}

// coefficient × base of the first rule of `table` for the level and grade, to the cent.
db::Money rulePart(db::Database& db, const char* table, const char* prefix, qint64 plId,
                   qint64 gradeId) {
    if (gradeId < 0) return {};
    const QString mod = QStringLiteral("%1_Mod").arg(QLatin1String(prefix));
    const QString num = QStringLiteral("%1_Num").arg(QLatin1String(prefix));
    const QString idColumn = QStringLiteral("%1_ID").arg(QLatin1String(prefix));
    const auto row = db.selectOne(QStringLiteral("select %1,%2 from %3 where CMD_ID=? and PL_ID=? "
                                                 "order by %4")
                                      .arg(mod, num, QLatin1String(table), idColumn),
                                  {gradeId, plId});
    if (!row) return {};
    const double coefficient = row->number(mod);
    const qint64 baseCents = row->money(num).cents();
    return db::Money::fromCents(qint64(std::llround(coefficient * double(baseCents))));
}

}  // namespace

db::Money PerformancePayAmount(db::Database& db, qint64 eId, qint64 eifId) {
    const auto level = db.selectOne(
        QStringLiteral("select PayLevel.PL_ID,PL_IsOgn,PL_OgnLevel from PayLevel,ExamEmpAccTem "
                       "where PayLevel.PL_ID=ExamEmpAccTem.PL_ID and ExamEmpAccTem.E_ID=? "
                       "order by PayLevel.PL_ID"),
        {eId});
    if (!level) return {};
    const qint64 plId = level->id(QStringLiteral("PL_ID"));
    db::Money amount =
        rulePart(db, "EmpPay", "EP", plId, objectGrade(db, eifId, 1, eId));
    if (level->flag(QStringLiteral("PL_IsOgn"))) {
        const int unitLevel = level->integer(QStringLiteral("PL_OgnLevel"));
        qint64 unit = 0;
        if (unitLevel >= 0 && unitLevel <= 10)  // the column name comes from data: checked
            unit = db.scalar(QStringLiteral("select ES_%1 from EmpSys where E_ID=?").arg(unitLevel),
                             {eId})
                       .toLongLong();
        if (unit > 0) amount += rulePart(db, "OgnPay", "OP", plId, objectGrade(db, eifId, 0, unit));
    }
    return amount;
}

qint64 GetOrCreatePayRun(db::Database& db, qint64 eifId, const QString& projectName) {
    qint64 id = 0;
    const auto find = [&] {
        return db.scalar(
                     QStringLiteral("select EPN_ID from ExamPayName where EIF_ID=? order by EPN_ID"),
                     {eifId})
            .toLongLong();
    };
    db::inTransaction(db, [&] {
        lockForNameCheck(db, "ExamPayName");
        id = find();
        if (id == 0)
            id = db.insertReturning(
                QStringLiteral("insert into ExamPayName(EIF_ID,EIF_Name) values (?,?)"),
                {eifId, projectName}, QStringLiteral("EPN_ID"));
    });
    return id;
}

std::vector<PayRun> ListPayRuns(db::Database& db) {
    std::vector<PayRun> runs;
    for (const auto& r : db.select(
             QStringLiteral("select EPN_ID,EIF_ID,EIF_Name from ExamPayName order by EPN_ID")))
        runs.push_back({r.id(QStringLiteral("EPN_ID")), r.id(QStringLiteral("EIF_ID")),
                        r.text(QStringLiteral("EIF_Name"))});
    return runs;
}

QString nobodyToPayMessage() {
    return QStringLiteral("该帐套下本次考核没有需要下载工资的员工！");
}

QString paidMessage(int n) { return QStringLiteral("%1个员工绩效工资下载成功！").arg(n); }

GenerateOutcome GeneratePay(db::Database& db, qint64 eifId, const QString& projectName,
                            qint64 eatId, const GenerateOptions& options) {
    GenerateOutcome out;
    try {
        const qint64 epnId = GetOrCreatePayRun(db, eifId, projectName);
        std::vector<qint64> members;
        for (const auto& r : db.select(
                 QStringLiteral("select E_ID from ExamEmpAccTem where EAT_ID=? and E_ID not in "
                                "(select distinct E_ID from ExamEmpPayData where EAT_ID=? and "
                                "EPN_ID=?) order by E_ID"),
                 {eatId, eatId, epnId}))
            members.push_back(r.id(QStringLiteral("E_ID")));
        out.total = int(members.size());
        if (members.empty()) {
            out.nobody = true;
            out.message = nobodyToPayMessage();
            return out;
        }
        // The items are read again in each member's transaction: an item added meanwhile
        // reaches the members written after it, never half a member.
        db::Statement insertRows = db.prepare(QStringLiteral(
            "insert into ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,"
            "EEPD_Pay) select cast(? as integer),EAT_ID,cast(? as integer),EAI_ID,EAI_Name,"
            "EAI_Type,EAI_Initialize from ExamAccItems where EAT_ID=? order by EAI_ID"));
        db::Statement setAmount = db.prepare(QStringLiteral(
            "update ExamEmpPayData set EEPD_Pay=? where EAT_ID=? and EPN_ID=? and E_ID=? and "
            "EEPD_EAIType=?"));
        for (size_t index = 0; index < members.size(); ++index) {
            const qint64 eId = members[index];
            db::inTransaction(db, [&] {
                // Another user may have paid him since the list was read: checked again under
                // the write lock.
                lockForNameCheck(db, "ExamEmpPayData");
                const bool paid =
                    db.selectOne(QStringLiteral("select EEPD_ID from ExamEmpPayData where "
                                                "EAT_ID=? and EPN_ID=? and E_ID=?"),
                                 {eatId, epnId, eId})
                        .has_value();
                if (paid) return;
                // Still a member of this set? (he may have left it since)
                if (!db.selectOne(QStringLiteral("select E_ID from ExamEmpAccTem where E_ID=? "
                                                 "and EAT_ID=?"),
                                  {eId, eatId}))
                    return;
                insertRows.execute({epnId, eId, eatId});
                const db::Money amount = PerformancePayAmount(db, eId, eifId);
                setAmount.execute({db.toBindable(QVariant::fromValue(amount)), eatId, epnId, eId,
                                   int(PerformancePay)});
                if (options.memberWritten) options.memberWritten(eId);
                ++out.paid;
            });
            const int done = int(index) + 1;
            if (options.progress && !options.progress(done, out.total) && done < out.total) {
                out.stopped = true;
                out.message = QStringLiteral("已停止：%1个员工绩效工资已下载，再次下载可继续。")
                                  .arg(out.paid);
                return out;
            }
        }
        out.message = paidMessage(out.paid);
    } catch (const db::DbError& e) {
        out.ok = false;
        out.message = QStringLiteral("下载失败：%1").arg(e.text());
    } catch (const std::exception& e) {
        out.ok = false;
        out.message = QStringLiteral("下载失败：%1").arg(QString::fromUtf8(e.what()));
    }
    return out;
}

db::Outcome DeleteEmployeePay(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId) {
    try {
        db.exec(QStringLiteral(
                    "delete from ExamEmpPayData where E_ID=? and EAT_ID=? and EPN_ID=?"),
                {eId, eatId, epnId});
        return db::Outcome::success();
    } catch (const db::DbError& e) {
        return db::Outcome::failure(QStringLiteral("删除失败！") + e.text());
    }
}

db::Outcome DeletePaySheet(db::Database& db, qint64 epnId, qint64 eatId) {
    try {
        db.exec(QStringLiteral("delete from ExamEmpPayData where EAT_ID=? and EPN_ID=?"),
                {eatId, epnId});
        return db::Outcome::success();
    } catch (const db::DbError& e) {
        return db::Outcome::failure(QStringLiteral("删除失败！") + e.text());
    }
}

std::vector<PayCardLine> LoadPayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId) {
    std::vector<PayCardLine> lines;
    for (const auto& r : db.select(
             QStringLiteral("select EEPD_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay from "
                            "ExamEmpPayData where EAT_ID=? and EPN_ID=? and E_ID=? and "
                            "EEPD_EAIType>=0 order by EAI_ID"),
             {eatId, epnId, eId}))
        lines.push_back({r.id(QStringLiteral("EEPD_ID")), r.id(QStringLiteral("EAI_ID")),
                         r.text(QStringLiteral("EEPD_EAIName")),
                         r.integer(QStringLiteral("EEPD_EAIType")),
                         r.money(QStringLiteral("EEPD_Pay"))});
    return lines;
}

db::Outcome SavePayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId,
                        const std::vector<PayCardLine>& lines) {
    return db::tryInTransaction(db, QStringLiteral("保存失败！"), [&] {
        db::Statement update = db.prepare(QStringLiteral(
            "update ExamEmpPayData set EEPD_Pay=? where EEPD_ID=? and EAT_ID=? and EPN_ID=? and "
            "E_ID=? and EEPD_EAIType>=0"));
        for (const auto& line : lines)
            update.execute({db.toBindable(QVariant::fromValue(line.amount)), line.rowId, eatId,
                            epnId, eId});
    });
}

}  // namespace zelta::pay
