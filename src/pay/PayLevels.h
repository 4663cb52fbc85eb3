#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "db/SqlValue.h"
#include "pay/PayOutcome.h"

namespace zelta::pay {

// A pay level (工资级别): employees paid alike. When `isOgn` is set, their performance pay
// adds the part earned by the result of their organization unit at level `ognLevel`.
struct PayLevel {
    qint64 id = 0;  // PL_ID
    QString name;
    bool isOgn = false;
    int ognLevel = 0;  // 0 to 10
};

constexpr int kMaxOgnLevel = 10;

// One per-grade pay rule: coefficient × base for a grade, of the employee's own result
// (EmpPay) or of his unit's result (OgnPay).
struct PayRule {
    qint64 id = 0;  // EP_ID or OP_ID
    qint64 gradeId = 0;
    QString gradeName;
    double coefficient = 0;  // 绩效工资系数
    db::Money base;          // 绩效工资基数
};

// What the pay level window shows of one level: its row and its rules for the grades of the
// active grade template, in grade order.
struct PayLevelRules {
    PayLevel level;
    std::vector<PayRule> employee;
    std::vector<PayRule> unit;
};

// Every level, in creation order.
std::vector<PayLevel> ListPayLevels(db::Database& db);

// Adds a level with one employee rule and one unit rule per grade of the active grade
// template (coefficient and base 0), in one transaction. A name already used (compared
// exactly) is refused with "新建失败：级别有重复！"; a database failure is "操作失败!".
PayOutcome CreatePayLevel(db::Database& db, const QString& name);

// Deletes a level with its rules and every account set membership at that level, in one
// transaction; "操作失败!" on a database failure.
db::Outcome DeletePayLevel(db::Database& db, qint64 plId);

// Gives a level a new name, unique as on adding: "修改失败：级别有重复！".
db::Outcome RenamePayLevel(db::Database& db, qint64 plId, const QString& name);

// The level and its rules for the grades of the active grade template; nullopt when the
// level no longer exists.
std::optional<PayLevelRules> LoadPayRules(db::Database& db, qint64 plId);

// Writes the unit settings of `rules.level` and the coefficient and base of every rule in
// `rules`, in one transaction. The unit level must lie between 0 and 10.
db::Outcome SavePayRules(db::Database& db, const PayLevelRules& rules);

}  // namespace zelta::pay
