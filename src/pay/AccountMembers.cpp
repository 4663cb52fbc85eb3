/*
 * Reads and changes the membership of employees in pay account sets, stored as ExamEmpAccTem rows
 * that tie an employee to one set and one pay level. The two list functions map query rows through
 * staffFromRow. The three writers each run in one transaction; when an employee is refused they
 * throw db::DbError inside it, so the transaction rolls back, and turn the error back into an
 * Outcome outside. checkTarget locks the set and level rows first, so neither can be deleted while
 * members are added or moved.
 */
#include "pay/AccountMembers.h"

#include <QStringList>
#include <algorithm>
#include <optional>

#include "db/ServerRoles.h"
#include "db/Transaction.h"

namespace zelta::pay {

namespace {

PayStaff staffFromRow(const db::Row& r) {
    PayStaff s;
    s.id = r.id(QStringLiteral("E_ID"));
    s.name = r.text(QStringLiteral("E_Name"));
    s.dpt = r.text(QStringLiteral("E_Dpt"));
    s.post = r.text(QStringLiteral("E_Post"));
    s.head = r.flag(QStringLiteral("E_Admin"));
    // Only the member list selects PL_ID, so unassigned employees keep levelId 0 and an empty
    // levelName.
    if (r.has(QStringLiteral("PL_ID"))) {
        s.levelId = r.id(QStringLiteral("PL_ID"));
        s.levelName = r.text(QStringLiteral("PL_Name"));
    }
    return s;
}

// Both the set and the level must still exist when members are written to them.
QString checkTarget(db::Database& db, qint64 eatId, qint64 plId) {
    // The set is checked before the level, so when both are gone the message names the set.
    if (!db.selectOne(
            QStringLiteral("select EAT_ID from ExamAccTem where EAT_ID=?") + db.forUpdate(),
            {eatId}))
        return QStringLiteral("该帐套已不存在！");
    if (!db.selectOne(QStringLiteral("select PL_ID from PayLevel where PL_ID=?") + db.forUpdate(),
                      {plId}))
        return QStringLiteral("该工资级别已不存在！");
    return {};
}

QString listOfNames(const QStringList& names) {
    const int shown = 10;
    // With 12 names the text is the first 10 joined by 、 followed by " 等 12 人". With 10 or fewer
    // it is just the joined names.
    QString text = names.mid(0, shown).join(QStringLiteral("、"));
    if (names.size() > shown) text += QStringLiteral(" 等 %1 人").arg(names.size());
    return text;
}

}  // namespace

std::vector<PayStaff> ListUnassignedEmployees(db::Database& db) {
    std::vector<PayStaff> out;
    for (const db::Row& r : db.select(QStringLiteral(
             "select E_Name,E_Dpt,E_Post,E_Admin,E_ID from V_EmpDirectory e where E_State=0 and not exists "
             "(select 1 from ExamEmpAccTem m where m.E_ID=e.E_ID) order by E_ID")))
        out.push_back(staffFromRow(r));
    return out;
}

std::vector<PayStaff> ListAccountSetMembers(db::Database& db, qint64 eatId) {
    std::vector<PayStaff> out;
    for (const db::Row& r :
         db.select(QStringLiteral(
                       "select e.E_Name,e.E_Dpt,e.E_Post,e.E_Admin,e.E_ID,PayLevel.PL_ID,PayLevel.PL_Name "
                       "from V_EmpDirectory e,PayLevel,ExamEmpAccTem where e.E_ID=ExamEmpAccTem.E_ID and "
                       "ExamEmpAccTem.PL_ID=PayLevel.PL_ID and ExamEmpAccTem.EAT_ID=? "
                       "order by e.E_ID"),
                   {eatId}))
        out.push_back(staffFromRow(r));
    return out;
}

db::Outcome AddMembers(db::Database& db, qint64 eatId, qint64 plId,
                       const std::vector<qint64>& chosen) {
    // One row per employee even when the list names someone twice.
    std::vector<qint64> employees;
    // Keeps the first occurrence of each id in input order, so {5, 7, 5} becomes {5, 7}.
    for (const qint64 eId : chosen)
        if (std::find(employees.begin(), employees.end(), eId) == employees.end())
            employees.push_back(eId);
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            // A missing set or level returns from the lambda without throwing, so nothing has been
            // written and only the message is set.
            if (const QString gone = checkTarget(db, eatId, plId); !gone.isEmpty()) {
                done = db::Outcome::failure(gone);
                return;
            }
            // The employee rows are locked so that a second user adding the same person to
            // another set, or suspending him, waits and then sees this one's result. On a
            // secured server the pay user reads no staff rows of his own: the server locks them.
            const bool secured = db::roles::active(db);
            std::optional<db::Statement> lock;
            if (secured) lock = db.prepare(QStringLiteral("select zelta_lock_staff(cast(? as integer))"));
            db::Statement who = db.prepare(
                secured ? QStringLiteral("select E_Name,E_State from V_EmpDirectory where E_ID=?")
                        : QStringLiteral("select E_Name,E_State from Employee where E_ID=?") + db.forUpdate());
            db::Statement member =
                db.prepare(QStringLiteral("select count(*) as n from ExamEmpAccTem where E_ID=?"));
            QStringList refused;
            for (const qint64 eId : employees) {
                // The lock is taken before the employee's row is read, so his state and membership
                // are checked while he is locked.
                if (lock) lock->fetchAll({eId});
                const db::Rows e = who.fetchAll({eId});
                if (e.empty()) {
                    // An id with no employee row is reported by number, since there is no name to
                    // show.
                    refused << QStringLiteral("编号 %1").arg(eId);
                    continue;
                }
                const bool active = e.front().integer(QStringLiteral("E_State")) == 0;
                // The membership count covers every account set, not only eatId. It is read only
                // for active employees.
                if (!active || member.fetchAll({eId}).front().integer(QStringLiteral("n")) > 0)
                    refused << e.front().text(QStringLiteral("E_Name"));
            }
            // Every employee is checked before any insert, so a single refusal adds no one.
            if (!refused.isEmpty()) {
                done = db::Outcome::failure(
                    QStringLiteral("以下员工已在帐套中或已不在岗，未作任何添加：%1")
                        .arg(listOfNames(refused)));
                throw db::DbError(done.message);  // roll back the locks' transaction
            }
            db::Statement insert = db.prepare(
                QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"));
            for (const qint64 eId : employees) insert.execute({eId, eatId, plId});
        });
    } catch (const db::DbError& e) {
        // done is a failure only when the code set one before throwing, so its specific message is
        // returned instead of the exception text. Any other database error returns e.text().
        if (!done) return done;
        return db::Outcome::failure(e.text());
    }
    return done;
}

db::Outcome MoveMembers(db::Database& db, qint64 fromEatId, qint64 toEatId, qint64 plId,
                        const std::vector<qint64>& employees) {
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            if (const QString gone = checkTarget(db, toEatId, plId); !gone.isEmpty()) {
                done = db::Outcome::failure(gone);
                return;
            }
            db::Statement move = db.prepare(QStringLiteral(
                "update ExamEmpAccTem set EAT_ID=?,PL_ID=? where E_ID=? and EAT_ID=?"));
            for (const qint64 eId : employees) {
                // An update that touches no row means the employee left fromEatId meanwhile;
                // throwing undoes the moves already made. A duplicated id in the list also fails
                // this way when the two sets differ, since its row has already moved.
                if (move.execute({toEatId, plId, eId, fromEatId}) == 0) {
                    done = db::Outcome::failure(
                        QStringLiteral("有员工已不在当前帐套中，未作任何调整，请刷新后重试！"));
                    throw db::DbError(done.message);
                }
            }
        });
    } catch (const db::DbError& e) {
        if (!done) return done;
        return db::Outcome::failure(e.text());
    }
    return done;
}

db::Outcome RemoveMembers(db::Database& db, qint64 eatId, const std::vector<qint64>& employees) {
    try {
        db::inTransaction(db, [&] {
            db::Statement remove =
                db.prepare(QStringLiteral("delete from ExamEmpAccTem where E_ID=? and EAT_ID=?"));
            // An employee not in the set deletes no row and is not reported; the call still
            // succeeds.
            for (const qint64 eId : employees) remove.execute({eId, eatId});
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(e.text());
    }
    return db::Outcome::success();
}

}  // namespace zelta::pay
