/*
 * Checks appraisal projects with three independent queries and adds one readable message per
 * breach to out, never clearing it. Only the object check is limited to the current, undeleted
 * project; the duplicate check spans every project, finished or deleted.
 */
#include "setup/ProjectInvariants.h"

namespace zelta::setup::invariants {

void checkProjects(db::Database& db, QStringList& out) {
    {
        QStringList current;
        QSqlQuery q =
            db.run(QStringLiteral("select EIF_ID,EIF_Name from ExamItemFlow where EIF_NowFlag=1 "
                                  "and EIF_IsDel=0 order by EIF_ID"));
        while (q.next())
            current << QStringLiteral("%1「%2」")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toString());
        // A single current project passes; if projects 3 and 7 are both current, one message gives
        // the count 2 and names both.
        if (current.size() > 1)
            out << QStringLiteral("有 %1 个考核项目同时处于进行中（应至多一个）：%2")
                       .arg(current.size())
                       .arg(current.join(QStringLiteral("，")));
    }
    {
        // An object is reported when its class is neither 0 nor 1, when EO_Accept is null, or when
        // no unit (class 0) or employee (class 1) has that id.
        QSqlQuery q = db.run(QStringLiteral(
            "select o.EO_ID,o.EIF_ID,o.EO_Class,o.EO_Accept from ExamObject o inner join "
            "ExamItemFlow f on "
            "f.EIF_ID=o.EIF_ID where f.EIF_NowFlag=1 and f.EIF_IsDel=0 and ("
            "o.EO_Class not in (0,1) or o.EO_Accept is null "
            "or (o.EO_Class=1 and not exists (select 1 from Employee e where e.E_ID=o.EO_Accept)) "
            "or (o.EO_Class=0 and not exists (select 1 from Organize g where "
            "g.ST_ID=o.EO_Accept))) "
            "order by o.EO_ID"));
        while (q.next()) {
            const int cls = q.value(2).toInt();
            // Any other class is shown by its number, e.g. class 5 reads "类别 5 的对象".
            const QString what = cls == 0   ? QStringLiteral("机构")
                                 : cls == 1 ? QStringLiteral("员工")
                                            : QStringLiteral("类别 %1 的对象").arg(cls);
            out << QStringLiteral("考核项目 %1 的考核对象 %2：被考核%3（EO_Accept=%4）不存在")
                       .arg(q.value(1).toLongLong())
                       .arg(q.value(0).toLongLong())
                       .arg(what, q.value(3).toString());
        }
    }
    {
        // Grouping also puts objects with a null EO_Accept together, so two such objects in one
        // project count as duplicates.
        QSqlQuery q =
            db.run(QStringLiteral("select EIF_ID,EO_Class,EO_Accept,count(*) as n from ExamObject "
                                  "group by EIF_ID,EO_Class,EO_Accept "
                                  "having count(*)>1 order by EIF_ID,EO_Class,EO_Accept"));
        // Here any class other than 0 is labelled as an employee.
        while (q.next())
            out << QStringLiteral(
                       "考核项目 %1：同一被考核%2（EO_Accept=%3）有 %4 个考核对象（应为一个）")
                       .arg(q.value(0).toLongLong())
                       .arg(q.value(1).toInt() == 0 ? QStringLiteral("机构")
                                                    : QStringLiteral("员工"))
                       .arg(q.value(2).toString())
                       .arg(q.value(3).toInt());
    }
}

}  // namespace zelta::setup::invariants
