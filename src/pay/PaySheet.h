#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/SqlValue.h"

namespace zelta::pay {

// The organization node a sheet is loaded for: a unit (or the root) or a post.
struct PaySheetNode {
    qint64 stId = 0;
    int idClass = 1;   // 0 root, 1 unit, 2 post
    int nowLevel = 0;  // the unit's level in the placement, 0 to 10
};

struct PaySheetColumn {
    qint64 itemId = 0;  // EAI_ID
    QString name;       // the item's name when the pay was generated
    int type = 0;
};

struct PaySheetRow {
    qint64 eId = 0;
    QString name;
    QString department;
    QString post;
    // One per column; empty where the employee's pay lacks that item.
    std::vector<std::optional<db::Money>> amounts;
};

// A loaded pay sheet: the item columns in descending EAI_ID order (user items newest first,
// then 绩效工资, 实发合计, 应扣合计, 应发合计), one row per employee in E_ID order. Values are
// placed by item id, so items of the same name or renamed items never shift a column.
struct PaySheet {
    std::vector<PaySheetColumn> columns;
    std::vector<PaySheetRow> rows;
    bool empty() const { return rows.empty(); }
};

// The three totals of one employee's pay in a run and account set: 应发合计 = 应发项目 +
// 绩效工资, 应扣合计 = 应扣项目, 实发合计 = the difference, exact to the cent.
class PayTotals {
  public:
    void add(int type, const db::Money& amount);
    // What a line of `type` holds: its total for a total line, else `stored` itself.
    db::Money amountFor(int type, const db::Money& stored) const;

  private:
    db::Money payable_, deductible_;
};

// The employees under `node` with pay data of the run and account set. First rewrites their
// three totals (应发合计 = 应发项目 + 绩效工资, 应扣合计 = 应扣项目, 实发合计 = the difference)
// in one transaction with exact money sums. `progress(done,total)` is called per employee.
PaySheet LoadPaySheet(db::Database& db, qint64 epnId, qint64 eatId, const PaySheetNode& node,
                      const std::function<void(int, int)>& progress = {});

// The text the sheet shows for an amount ("1234.50"); empty when the employee lacks the item.
QString payAmountText(const std::optional<db::Money>& amount);
// The captions of the sheet as the pay window shows it: "员工姓名", "所在部门", "所在岗位",
// then the items; and one row's texts in that order.
QStringList paySheetCaptions(const PaySheet& sheet);
QStringList paySheetRowTexts(const PaySheetRow& row);

}  // namespace zelta::pay
