/*
 * Checks that each followed score field matches the newest history row written for it. For each
 * field in the fixed list, one query finds the latest ScoreHistory row per key and joins it to the
 * current row. It reports every pair whose values disagree, showing null values as 空.
 */
#include "setup/HistoryInvariants.h"

#include <cmath>

#include "appraisal/EvaluationTables.h"
#include "appraisal/ScoreHistory.h"

namespace zelta::setup::invariants {

namespace {

QString shown(const QVariant& v) {
    // Renders a value for the message, using the same score format as the other checks.
    return v.isNull() ? QStringLiteral("空") : appraisal::FormatScore(v.toDouble());
}

bool agrees(const QVariant& current, const QVariant& recorded, bool isFlag) {
    // Null on one side only is a disagreement, while null on both sides agrees.
    if (current.isNull() || recorded.isNull()) return current.isNull() == recorded.isNull();
    // A flag is compared as zero or non-zero, so a current 1 agrees with a recorded 1.0 or 2.
    if (isFlag) return (current.toLongLong() != 0) == (recorded.toDouble() != 0);
    return std::fabs(current.toDouble() - recorded.toDouble()) < 1e-6;
}

}  // namespace

void checkScoreHistory(db::Database& db, QStringList& out) {
    // A database without a ScoreHistory table has nothing to check.
    if (!db.tableExists(QStringLiteral("ScoreHistory"))) return;
    for (const appraisal::HistoryField& f : appraisal::HistoryFields()) {
        // Table, key and column come from the fixed list of followed fields, never from data.
        const QString key = QLatin1String(f.key);
        const QString column = QLatin1String(f.column);
        // The inner subquery keeps the largest SH_ID per key for this field, and the first join
        // brings back that row's new value. The second join drops history for keys whose target
        // row no longer exists. The field name is bound as a parameter.
        QSqlQuery q = db.run(
            QStringLiteral("select x.%1, x.%2, h.SH_NewValue, h.SH_ID from ScoreHistory h "
                           "inner join (select %1 as HK, max(SH_ID) as MaxID from ScoreHistory "
                           "where SH_Field=? group by %1) m on h.SH_ID=m.MaxID "
                           "inner join %3 x on x.%1=m.HK order by x.%1")
                .arg(key, column, QLatin1String(f.table)),
            {column});
        const bool isFlag = column == QLatin1String("EO_IfOneNo");
        while (q.next()) {
            // Only disagreeing pairs produce a line, naming the table, the key, the field, the
            // current value and the history row.
            if (agrees(q.value(1), q.value(2), isFlag)) continue;
            out << QStringLiteral("%1 %2 的 %3 为 %4，而最近一条修改记录（%5）写的新值是 %6")
                       .arg(QLatin1String(f.table))
                       .arg(q.value(0).toLongLong())
                       .arg(column, shown(q.value(1)))
                       .arg(q.value(3).toLongLong())
                       .arg(shown(q.value(2)));
        }
    }
}

}  // namespace zelta::setup::invariants
