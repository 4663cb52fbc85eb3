#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "db/SqlValue.h"
#include "pay/PayOutcome.h"

namespace zelta::pay {

// An account set (帐套): the layout of a pay sheet.
struct AccountSet {
    qint64 id = 0;  // EAT_ID
    QString name;
};

// The item types (EAI_Type). The three totals are hidden from item lists; the performance
// pay item is shown as a payable item but belongs to the program.
enum PayItemType : int {
    NetTotal = -3,         // 实发合计
    DeductibleTotal = -2,  // 应扣合计
    PayableTotal = -1,     // 应发合计
    NotComputed = 0,       // 不计算
    Payable = 1,           // 应发项目
    Deductible = 2,        // 应扣项目
    PerformancePay = 4,    // 绩效工资
};

// A pay item (工资项目) of an account set.
struct PayItem {
    qint64 id = 0;  // EAI_ID
    qint64 accountSetId = 0;
    QString name;
    db::Money initial;  // 初始工资（元）
    int type = NotComputed;

    bool isSystem() const { return type < 0 || type == PerformancePay; }
};

// "不计算", "应发项目" (also for the performance pay item) or "应扣项目".
QString payItemTypeLabel(int type);

// The initial amount of an item lies between 0 and this many yuan.
constexpr qint64 kMaxInitialYuan = 1000000;

// Every account set, in creation order.
std::vector<AccountSet> ListAccountSets(db::Database& db);

// Adds an account set with its four system items (the three totals, then "绩效工资"), in one
// transaction. A name in use is refused with "新建失败：帐套有重复！"; a database failure is
// "添加失败,请重试!".
PayOutcome CreateAccountSet(db::Database& db, const QString& name);

// Deletes an account set with its items, its memberships and its pay data of every pay run,
// in one transaction; the pay runs stay. "删除失败!" on a database failure.
db::Outcome DeleteAccountSet(db::Database& db, qint64 eatId);

// A new name, unique as on adding: "修改失败：帐套有重复！".
db::Outcome RenameAccountSet(db::Database& db, qint64 eatId, const QString& name);

// The visible items (type 0 and above) of an account set, in creation order.
std::vector<PayItem> ListPayItems(db::Database& db, qint64 eatId);
std::optional<PayItem> LoadPayItem(db::Database& db, qint64 eaiId);

// Adds a user item (type "不计算", initial amount 0). Its name must differ from the set's
// visible items: "新建失败：项目有重复！".
PayOutcome AddPayItem(db::Database& db, qint64 eatId, const QString& name);
// Renames a user item, unique as on adding ("修改失败：项目有重复！"); the performance pay
// item and the totals are refused with "系统项目，不能编辑！".
db::Outcome RenamePayItem(db::Database& db, qint64 eaiId, const QString& name);
// Deletes a user item ("系统项目，不能删除！" for the program's own); pay data already
// generated from it stays.
db::Outcome DeletePayItem(db::Database& db, qint64 eaiId);
// Sets a user item's initial amount (0 to 1000000 yuan) and type (不计算, 应发项目 or 应扣项目).
db::Outcome SavePayItemProperties(db::Database& db, qint64 eaiId, db::Money initial, int type);

}  // namespace zelta::pay
