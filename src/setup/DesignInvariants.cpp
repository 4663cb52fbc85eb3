/*
 * Checks the appraisal design tables and appends one message per violation to the caller's list. A
 * single aggregated query compares each object's stored weight total and design-done flag with the
 * sum of ET_Power over its tables. Four count queries then look for child rows whose parent key is
 * absent from the parent table. Each kind of orphan yields at most one summary line with its row
 * count.
 */
#include "setup/DesignInvariants.h"

namespace zelta::setup::invariants {

// An object is reported when any of three conditions holds. Its EO_NowPower differs from its
// tables' total; its flag is set but the total is not 100; or its flag is clear while the total is
// exactly 100. For example, power 100, flag 0 and tables summing to 100 is reported by the third
// condition alone.
void checkTableDesign(db::Database& db, QStringList& out) {
    // Aggregated once over all objects that have tables or claim a total.
    for (const db::Row& r : db.select(QStringLiteral(
             "select o.EO_ID, o.EO_NowPower, o.EO_BeginFlag, coalesce(t.Total,0) as Total "
             "from ExamObject o left join (select EO_ID, sum(ET_Power) as Total from ExamTable "
             "group by EO_ID) t on t.EO_ID=o.EO_ID "
             "where o.EO_NowPower<>coalesce(t.Total,0) or "
             "(o.EO_BeginFlag<>0 and coalesce(t.Total,0)<>100) or "
             "(o.EO_BeginFlag=0 and coalesce(t.Total,0)=100) order by o.EO_ID"))) {
        // An object with no ExamTable rows gets 0 from the coalesce, so a flag of 0 with power 0
        // passes, while a set flag is reported.
        const int total = r.integer(QStringLiteral("Total"));
        out << QStringLiteral("考核对象 %1：权重和记为 %2、设计完毕否为%3，其考核表权重合计为 %4")
                   .arg(r.id(QStringLiteral("EO_ID")))
                   .arg(r.integer(QStringLiteral("EO_NowPower")))
                   .arg(r.flag(QStringLiteral("EO_BeginFlag")) ? QStringLiteral("是")
                                                               : QStringLiteral("否"))
                   .arg(total);
    }
    struct Orphans {
        const char* sql;
        const char* text;
    };
    // Each entry pairs a count query with the message text used when that count is non-zero.
    const Orphans orphans[] = {
        {"select count(*) from ExamTable where EO_ID not in (select EO_ID from ExamObject)",
         "考核表没有所属的考核对象"},
        {"select count(*) from ExamData where ET_ID not in (select ET_ID from ExamTable)",
         "考核表明细没有所属的考核表"},
        {"select count(*) from ExamDataConsult where ED_ID not in (select ED_ID from ExamData)",
         "考核指标达标标度没有所属的考核表明细"},
        {"select count(*) from PerNote where ET_ID not in (select ET_ID from ExamTable)",
         "绩效信息没有所属的考核表"},
    };
    for (const Orphans& o : orphans) {
        // Only the number of orphan rows is read, so each query adds one line, not one line per
        // row.
        const int n = db.scalar(QString::fromUtf8(o.sql)).toInt();
        if (n > 0) out << QStringLiteral("%1 行%2").arg(n).arg(QString::fromUtf8(o.text));
    }
}

}  // namespace zelta::setup::invariants
