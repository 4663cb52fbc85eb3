/*
 * Reads and writes pay account sets (ExamAccTem) and their pay items (ExamAccItems). Every writer
 * that checks a name does so inside the transaction that writes it, after taking a lock:
 * lockForNameCheck on the set table for set names, and lockAccountSet on the owning set's row for
 * item names. onUserItem holds the pattern shared by the item changes: load the item, lock its
 * set, refuse system items, then apply the change, all in one transaction.
 */
#include "pay/AccountSets.h"

#include "db/Transaction.h"

namespace zelta::pay {

namespace {

PayItem itemFromRow(const db::Row& r) {
    PayItem i;
    i.id = r.id(QStringLiteral("EAI_ID"));
    i.accountSetId = r.id(QStringLiteral("EAT_ID"));
    i.name = r.text(QStringLiteral("EAI_Name"));
    i.initial = r.money(QStringLiteral("EAI_Initialize"));
    i.type = r.integer(QStringLiteral("EAI_Type"));
    return i;
}

// exceptId lets a rename skip the set's own row, so keeping the current name is no clash; creating
// a set passes 0.
bool setNameTaken(db::Database& db, const QString& name, qint64 exceptId) {
    return db.scalar(
                 QStringLiteral("select count(*) from ExamAccTem where EAT_Name=? and EAT_ID<>?"),
                 {name, exceptId})
               .toInt() > 0;
}

bool itemNameTaken(db::Database& db, qint64 eatId, const QString& name, qint64 exceptId) {
    // Only items with EAI_Type >= 0 count, the same rows ListPayItems shows.
    return db.scalar(QStringLiteral("select count(*) from ExamAccItems where EAT_ID=? and "
                                    "EAI_Type>=0 and EAI_Name=? and EAI_ID<>?"),
                     {eatId, name, exceptId})
               .toInt() > 0;
}

// Locks the account set's row so that item names of one set are checked and written by one
// user at a time; false when the set is gone.
bool lockAccountSet(db::Database& db, qint64 eatId) {
    return db
        .selectOne(QStringLiteral("select EAT_ID from ExamAccTem where EAT_ID=?") + db.forUpdate(),
                   {eatId})
        .has_value();
}

// The item inside the writing transaction, its account set locked.
std::optional<PayItem> lockItem(db::Database& db, qint64 eaiId) {
    // The id of the set to lock comes from the item row, so the item is read first.
    const auto row =
        db.selectOne(QStringLiteral("select * from ExamAccItems where EAI_ID=?"), {eaiId});
    if (!row) return std::nullopt;
    PayItem item = itemFromRow(*row);
    lockAccountSet(db, item.accountSetId);
    return item;
}

const QString kItemGone = QStringLiteral("该工资项目已不存在！");

// Runs `change` on a user item in one transaction, its account set locked. An item that is
// gone is refused with `gone` (nullopt: nothing to do); the program's own with `systemText`.
template <class Change>
db::Outcome onUserItem(db::Database& db, qint64 eaiId, const std::optional<QString>& gone,
                       const QString& systemText, Change&& change) {
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            const auto item = lockItem(db, eaiId);
            if (!item) {
                // With gone empty, done stays default-constructed and is returned as it is.
                if (gone) done = db::Outcome::failure(*gone);
            } else if (item->isSystem()) {
                done = db::Outcome::failure(systemText);
            } else {
                done = change(*item);
            }
        });
    } catch (const db::DbError& e) {
        // Any database error, whether from the lock, the check or the change, ends in a failure
        // carrying the error's text.
        return db::Outcome::failure(e.text());
    }
    return done;
}

}  // namespace

QString payItemTypeLabel(int type) {
    switch (type) {
        // PerformancePay is labelled as payable like Payable; any value other than these and
        // Deductible gets 不计算.
        case Payable:
        case PerformancePay:
            return QStringLiteral("应发项目");
        case Deductible:
            return QStringLiteral("应扣项目");
        default:
            return QStringLiteral("不计算");
    }
}

std::vector<AccountSet> ListAccountSets(db::Database& db) {
    std::vector<AccountSet> out;
    for (const db::Row& r : db.select(QStringLiteral("select * from ExamAccTem order by EAT_ID")))
        out.push_back({r.id(QStringLiteral("EAT_ID")), r.text(QStringLiteral("EAT_Name"))});
    return out;
}

PayOutcome CreateAccountSet(db::Database& db, const QString& name) {
    if (name.isEmpty()) return PayOutcome::failure(QStringLiteral("帐套名称不能为空！"));
    PayOutcome done;
    try {
        db::inTransaction(db, [&] {
            // The name is checked after lockForNameCheck on ExamAccTem and inside the same
            // transaction as the insert.
            lockForNameCheck(db, "ExamAccTem");
            if (setNameTaken(db, name, 0)) {
                done = PayOutcome::failure(QStringLiteral("新建失败：帐套有重复！"));
                return;
            }
            // insertReturning yields the new EAT_ID, which the system items below are tied to and
            // which is returned in done.id.
            done.id =
                db.insertReturning(QStringLiteral("insert into ExamAccTem(EAT_Name) values (?)"),
                                   {name}, QStringLiteral("EAT_ID"));
            // The four system items, in this order, so they carry the set's lowest item ids.
            db::Statement item = db.prepare(QStringLiteral(
                "insert into ExamAccItems(EAT_ID,EAI_Type,EAI_Name) values (?,?,?)"));
            item.execute({done.id, int(PayableTotal), QStringLiteral("应发合计")});
            item.execute({done.id, int(DeductibleTotal), QStringLiteral("应扣合计")});
            item.execute({done.id, int(NetTotal), QStringLiteral("实发合计")});
            item.execute({done.id, int(PerformancePay), QStringLiteral("绩效工资")});
        });
    } catch (const db::DbError&) {
        // Every database error yields the same generic message; the error's own text is not passed
        // on.
        return PayOutcome::failure(QStringLiteral("添加失败,请重试!"));
    }
    return done;
}

db::Outcome DeleteAccountSet(db::Database& db, qint64 eatId) {
    try {
        db::inTransaction(db, [&] {
            // The set, its items, its memberships and its pay data go together. An id that matches
            // nothing deletes nothing and still reports success.
            db.exec(QStringLiteral("delete from ExamAccTem where EAT_ID=?"), {eatId});
            db.exec(QStringLiteral("delete from ExamAccItems where EAT_ID=?"), {eatId});
            db.exec(QStringLiteral("delete from ExamEmpAccTem where EAT_ID=?"), {eatId});
            db.exec(QStringLiteral("delete from ExamEmpPayData where EAT_ID=?"), {eatId});
        });
    } catch (const db::DbError&) {
        return db::Outcome::failure(QStringLiteral("删除失败!"));
    }
    return db::Outcome::success();
}

db::Outcome RenameAccountSet(db::Database& db, qint64 eatId, const QString& name) {
    if (name.isEmpty()) return db::Outcome::failure(QStringLiteral("帐套名称不能为空！"));
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            lockForNameCheck(db, "ExamAccTem");
            // The duplicate check comes before the existence check, so a name clash is reported
            // even for a set that is gone.
            if (setNameTaken(db, name, eatId)) {
                done = db::Outcome::failure(QStringLiteral("修改失败：帐套有重复！"));
                return;
            }
            // exec returns the count of changed rows; zero means the set was deleted meanwhile.
            if (db.exec(QStringLiteral("update ExamAccTem set EAT_Name=? where EAT_ID=?"),
                        {name, eatId}) == 0)
                done = db::Outcome::failure(QStringLiteral("该帐套已不存在！"));
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(e.text());
    }
    return done;
}

std::vector<PayItem> ListPayItems(db::Database& db, qint64 eatId) {
    std::vector<PayItem> out;
    for (const db::Row& r :
         db.select(QStringLiteral("select * from ExamAccItems where EAI_Type>=0 and "
                                  "EAT_ID=? order by EAI_ID"),
                   {eatId}))
        out.push_back(itemFromRow(r));
    return out;
}

std::optional<PayItem> LoadPayItem(db::Database& db, qint64 eaiId) {
    const auto row =
        db.selectOne(QStringLiteral("select * from ExamAccItems where EAI_ID=?"), {eaiId});
    if (!row) return std::nullopt;
    return itemFromRow(*row);
}

PayOutcome AddPayItem(db::Database& db, qint64 eatId, const QString& name) {
    if (name.isEmpty()) return PayOutcome::failure(QStringLiteral("项目名称不能为空！"));
    PayOutcome done;
    try {
        db::inTransaction(db, [&] {
            // Locking the set's row first makes concurrent adds to one set wait for each other, so
            // one add's duplicate check and insert are not interleaved with another's.
            if (!lockAccountSet(db, eatId)) {
                done = PayOutcome::failure(QStringLiteral("该帐套已不存在！"));
                return;
            }
            if (itemNameTaken(db, eatId, name, 0)) {
                done = PayOutcome::failure(QStringLiteral("新建失败：项目有重复！"));
                return;
            }
            done.id = db.insertReturning(
                QStringLiteral("insert into ExamAccItems(EAI_Name,EAT_ID) values (?,?)"),
                {name, eatId}, QStringLiteral("EAI_ID"));
        });
    } catch (const db::DbError& e) {
        return PayOutcome::failure(e.text());
    }
    return done;
}

db::Outcome RenamePayItem(db::Database& db, qint64 eaiId, const QString& name) {
    if (name.isEmpty()) return db::Outcome::failure(QStringLiteral("项目名称不能为空！"));
    return onUserItem(
        db, eaiId, kItemGone, QStringLiteral("系统项目，不能编辑！"), [&](const PayItem& item) {
            // The clash check is limited to the item's own set and skips the item itself, so
            // renaming an item to its current name succeeds.
            if (itemNameTaken(db, item.accountSetId, name, eaiId))
                return db::Outcome::failure(QStringLiteral("修改失败：项目有重复！"));
            db.exec(QStringLiteral("update ExamAccItems set EAI_Name=? where EAI_ID=?"),
                    {name, eaiId});
            return db::Outcome::success();
        });
}

db::Outcome DeletePayItem(db::Database& db, qint64 eaiId) {
    // An item deleted meanwhile is simply gone.
    return onUserItem(
        db, eaiId, std::nullopt, QStringLiteral("系统项目，不能删除！"), [&](const PayItem&) {
            db.exec(QStringLiteral("delete from ExamAccItems where EAI_ID=?"), {eaiId});
            return db::Outcome::success();
        });
}

db::Outcome SavePayItemProperties(db::Database& db, qint64 eaiId, db::Money initial, int type) {
    // The bounds are compared in cents, kMaxInitialYuan yuan times 100. Both ends are allowed and
    // a negative amount is refused.
    if (initial < db::Money() || initial > db::Money::fromCents(kMaxInitialYuan * 100))
        return db::Outcome::failure(QStringLiteral("初始工资必须在 0 到 1000000 元之间！"));
    // PerformancePay is not accepted here, although payItemTypeLabel labels it as payable.
    if (type != NotComputed && type != Payable && type != Deductible)
        return db::Outcome::failure(QStringLiteral("项目类型只能是不计算、应发项目或应扣项目！"));
    return onUserItem(
        db, eaiId, kItemGone, QStringLiteral("系统项目，不能编辑！"), [&](const PayItem&) {
            db.exec(QStringLiteral(
                        "update ExamAccItems set EAI_Initialize=?,EAI_Type=? where EAI_ID=?"),
                    {QVariant::fromValue(initial), type, eaiId});
            return db::Outcome::success();
        });
}

}  // namespace zelta::pay
