/*
 * Loads the pay sheet of a run and account set for one organization node, keeping each employee's
 * three total rows in step with his item rows. LoadPaySheet first lists the employees under the
 * node who have pay rows. It then reads all their rows in one query and recomputes the totals with
 * PayTotals, writing back only those that differ. Last, it builds the columns and places each
 * amount by item id. The text helpers turn a loaded sheet into captions and row texts in that same
 * column order.
 */
#include "pay/PaySheet.h"

#include <QSqlQuery>
#include <map>
#include <unordered_map>

#include "db/Transaction.h"
#include "pay/AccountSets.h"

namespace zelta::pay {

namespace {

// "E_ID in (...)" for the employees placed under the node; the placement column is checked,
// never taken from data as it stands.
QString placementFilter(const PaySheetNode& node) {
    // A post node filters on ES_Post; the returned subquery has a single placeholder, which
    // callers bind to node.stId.
    if (node.idClass == 2) return QStringLiteral("select E_ID from EmpSys where ES_Post=?");
    // Any other class, the root included, uses ES_<level>, and a level outside 0..10 falls back to
    // 0: nowLevel 3 gives ES_3, nowLevel 12 gives ES_0, so only known column names reach the SQL
    // text.
    const int level = (node.nowLevel >= 0 && node.nowLevel <= 10) ? node.nowLevel : 0;
    return QStringLiteral("select E_ID from EmpSys where ES_%1=?").arg(level);
}

struct PayCell {
    qint64 rowId = 0;
    qint64 itemId = 0;
    QString name;
    int type = 0;
    db::Money amount;
};

}  // namespace

QString payAmountText(const std::optional<db::Money>& amount) {
    return amount ? amount->toString() : QString();
}

QStringList paySheetCaptions(const PaySheet& sheet) {
    QStringList captions{QStringLiteral("员工姓名"), QStringLiteral("所在部门"),
                         QStringLiteral("所在岗位")};
    for (const auto& c : sheet.columns) captions << c.name;
    return captions;
}

QStringList paySheetRowTexts(const PaySheetRow& row) {
    QStringList texts{row.name, row.department, row.post};
    for (const auto& a : row.amounts) texts << payAmountText(a);
    return texts;
}

// Payable and performance pay items add to 应发 and deductible items to 应扣; any other type, the
// total lines included, is ignored, so a total never counts into itself.
void PayTotals::add(int type, const db::Money& amount) {
    if (type == Payable || type == PerformancePay) payable_ += amount;
    else if (type == Deductible) deductible_ += amount;
}

db::Money PayTotals::amountFor(int type, const db::Money& stored) const {
    if (type == PayableTotal) return payable_;
    if (type == DeductibleTotal) return deductible_;
    // E.g. 3000.00 payable plus 500.50 performance pay, with 200.00 deducted, gives 3500.50,
    // 200.00 and 3300.50.
    if (type == NetTotal) return payable_ - deductible_;
    return stored;
}

PaySheet LoadPaySheet(db::Database& db, qint64 epnId, qint64 eatId, const PaySheetNode& node,
                      const std::function<void(int, int)>& progress) {
    PaySheet sheet;
    const QString under = placementFilter(node);
    db::inTransaction(db, [&] {
        for (const auto& r : db.select(
                 QStringLiteral("select E_ID,E_Name,E_Dpt,E_Post from V_EmpDirectory where E_ID in "
                                "(select distinct E_ID from ExamEmpPayData where EAT_ID=? and "
                                "EPN_ID=? and E_ID in (%1)) order by E_ID")
                     .arg(under),
                 {eatId, epnId, node.stId})) {
            PaySheetRow row;
            row.eId = r.id(QStringLiteral("E_ID"));
            row.name = r.text(QStringLiteral("E_Name"));
            row.department = r.text(QStringLiteral("E_Dpt"));
            row.post = r.text(QStringLiteral("E_Post"));
            sheet.rows.push_back(std::move(row));
        }
        // No employee under the node has pay data, so the sheet stays empty, with no columns, and
        // nothing is rewritten.
        if (sheet.rows.empty()) return;

        // Every pay row of those employees, read once and locked for the totals' rewrite.
        std::unordered_map<qint64, std::vector<PayCell>> cells;
        QSqlQuery q = db.run(
            QStringLiteral("select EEPD_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay from "
                           "ExamEmpPayData where EAT_ID=? and EPN_ID=? and E_ID in (%1) "
                           "order by E_ID,EAI_ID desc,EEPD_ID")
                    .arg(under) +
                db.forUpdate(),
            {eatId, epnId, node.stId});
        // Rows are grouped per employee in query order: within one employee, highest EAI_ID first,
        // then by EEPD_ID.
        while (q.next()) {
            const db::Row r(q.record());
            cells[r.id(QStringLiteral("E_ID"))].push_back(
                {r.id(QStringLiteral("EEPD_ID")), r.id(QStringLiteral("EAI_ID")),
                 r.text(QStringLiteral("EEPD_EAIName")), r.integer(QStringLiteral("EEPD_EAIType")),
                 r.money(QStringLiteral("EEPD_Pay"))});
        }

        // The totals, exact to the cent; only the rows that change are written.
        db::Statement update =
            db.prepare(QStringLiteral("update ExamEmpPayData set EEPD_Pay=? where EEPD_ID=?"));
        // Keyed by EAI_ID in descending order; try_emplace keeps the name and type of the first
        // row seen, that is, those of the lowest E_ID employee who holds the item.
        std::map<qint64, PaySheetColumn, std::greater<>> columns;
        const int total = int(sheet.rows.size());
        for (int i = 0; i < total; ++i) {
            auto& own = cells[sheet.rows[size_t(i)].eId];
            PayTotals totals;
            for (const auto& c : own) totals.add(c.type, c.amount);
            for (auto& c : own) {
                const db::Money want = totals.amountFor(c.type, c.amount);
                if (want != c.amount) {
                    update.execute({db.toBindable(QVariant::fromValue(want)), c.rowId});
                    // The cell takes the new value too, so the sheet shows the rewritten total
                    // rather than the stale one.
                    c.amount = want;
                }
                columns.try_emplace(c.itemId, PaySheetColumn{c.itemId, c.name, c.type});
            }
            // Reported once per employee, after his totals are settled.
            if (progress) progress(i + 1, total);
        }
        for (const auto& [id, column] : columns) sheet.columns.push_back(column);
        std::unordered_map<qint64, size_t> position;
        // Maps each item id to its column index, so a value lands in its item's column whatever
        // its name.
        for (size_t k = 0; k < sheet.columns.size(); ++k) position[sheet.columns[k].itemId] = k;
        for (auto& row : sheet.rows) {
            row.amounts.assign(sheet.columns.size(), std::nullopt);
            for (const auto& c : cells[row.eId]) {
                auto& slot = row.amounts[position[c.itemId]];
                // Should an employee hold two rows of one item, the first one read, the one with
                // the lowest EEPD_ID, fills the slot.
                if (!slot) slot = c.amount;
            }
        }
    });
    return sheet;
}

}  // namespace zelta::pay
