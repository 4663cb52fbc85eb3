/*
 * Checks the pay side of the database and appends one readable message per violation to out,
 * writing nothing to the database. checkPaySetup runs, in order: duplicate names of pay levels,
 * account sets and account-set items; membership rows pointing at missing sets or levels; the
 * completeness of the EmpPay and OgnPay rules per level and grade; and the rows of each pay run.
 * Every query orders its rows, so the same database always gives the same list. The last check
 * recomputes performance pay through pay::PerformancePayAmounts and compares it with the stored
 * amounts in cents.
 */
#include "setup/PayInvariants.h"

#include <QHash>
#include <QSet>
#include <map>
#include <vector>

#include "pay/AccountSets.h"
#include "pay/PayRun.h"

namespace zelta::setup::invariants {

namespace {

// Each name that occurs more than once in `sql` (columns: a group label, a name, a count).
void duplicateNames(db::Database& db, const QString& sql, const QString& what, QStringList& out) {
    // The label in column 0 fills the %1 of what first, then the name is inserted. A query that
    // selects '' as its label therefore adds nothing where the label would go.
    QSqlQuery q = db.run(sql);
    while (q.next())
        out << QStringLiteral("%1「%2」重名 %3 个")
                   .arg(what.arg(q.value(0).toString()), q.value(1).toString())
                   .arg(q.value(2).toInt());
}

struct Grade {
    qint64 id = 0;
    qint64 templateId = 0;
    QString name;
};

void checkRules(db::Database& db, QStringList& out) {
    // Maps PL_ID to name. Being a std::map, it drives the later per-level loop in id order.
    std::map<qint64, QString> levels;
    {
        QSqlQuery q =
            db.run(QStringLiteral("select PL_ID,PL_Name,PL_OgnLevel from PayLevel order by PL_ID"));
        while (q.next()) {
            levels[q.value(0).toLongLong()] = q.value(1).toString();
            const int n = q.value(2).toInt();
            // Valid organization levels are 0 through 10 inclusive. Levels outside that range are
            // still recorded in the map.
            if (n < 0 || n > 10)
                out << QStringLiteral(
                           "工资级别 %1「%2」：机构层次 PL_OgnLevel=%3 不在 0 到 10 之间")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toString())
                           .arg(n);
        }
    }
    // CMD_ID order is taken as creation order, which the completeness check below depends on.
    // gradeAt maps each CMD_ID to its index in grades.
    std::vector<Grade> grades;  // in creation order
    QHash<qint64, int> gradeAt;
    {
        QSqlQuery q =
            db.run(QStringLiteral("select CMD_ID,CM_ID,CMD_Name from CMDetail order by CMD_ID"));
        while (q.next()) {
            gradeAt.insert(q.value(0).toLongLong(), int(grades.size()));
            grades.push_back(
                {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()});
        }
    }

    // Per level, the grades each table has rules for.
    struct Table {
        const char* name;
        const char* label;
    };
    const Table tables[] = {{"EmpPay", "员工绩效工资规则"}, {"OgnPay", "机构绩效工资规则"}};
    // ruled[k][level] holds the grade ids that table k has at least one row for at that level.
    std::map<qint64, QSet<qint64>> ruled[2];
    for (int k = 0; k < 2; ++k) {
        const QString table = QString::fromLatin1(tables[k].name);
        // table is one of the two literals above
        QSqlQuery q = db.run(
            QStringLiteral(
                "select PL_ID,CMD_ID,count(*) from %1 group by PL_ID,CMD_ID order by PL_ID,CMD_ID")
                .arg(table));
        while (q.next()) {
            const qint64 pl = q.value(0).toLongLong();
            const qint64 cmd = q.value(1).toLongLong();
            const int n = q.value(2).toInt();
            // Rows naming an unknown level or grade are reported and skipped, so they do not count
            // as rules.
            if (levels.count(pl) == 0) {
                out << QStringLiteral("%1 有 PL_ID=%2 的行，但没有该工资级别").arg(table).arg(pl);
                continue;
            }
            if (!gradeAt.contains(cmd)) {
                out << QStringLiteral("%1 有 CMD_ID=%2 的行，但没有该分档").arg(table).arg(cmd);
                continue;
            }
            // A duplicated rule is reported but still counts once in the set.
            if (n > 1)
                out << QStringLiteral("工资级别 %1「%2」：分档「%3」有 %4 行%5（%6，应为一行）")
                           .arg(pl)
                           .arg(levels.at(pl), grades[gradeAt.value(cmd)].name)
                           .arg(n)
                           .arg(QString::fromUtf8(tables[k].label), table);
            ruled[k][pl].insert(cmd);
        }
    }

    for (const auto& [pl, name] : levels) {
        const QString label = QStringLiteral("工资级别 %1「%2」").arg(pl).arg(name);
        for (int k = 0; k < 2; ++k) {
            // operator[] creates empty sets for levels without rows, so a level with no rules in
            // either table produces no messages.
            const QSet<qint64>& mine = ruled[k][pl];
            const QSet<qint64>& twin = ruled[1 - k][pl];
            // Within one template, once a level has a rule for a grade, every later grade of
            // that template has one too.
            QSet<qint64> started;
            // Example: a template's grades 1, 2 and 3 in id order, with a rule only for 2. Grade 1
            // passes because nothing has started yet, grade 2 starts the template, and grade 3 is
            // reported. Gaps before the first ruled grade are allowed; gaps after it are not. Each
            // template is tracked separately.
            for (const Grade& g : grades) {
                const bool has = mine.contains(g.id);
                if (has)
                    started.insert(g.templateId);
                else if (started.contains(g.templateId))
                    out << QStringLiteral("%1：缺少分档 %2「%3」的%4（%5）")
                               .arg(label)
                               .arg(g.id)
                               .arg(g.name, QString::fromUtf8(tables[k].label),
                                    QString::fromLatin1(tables[k].name));
                // Every grade ruled in one table must be ruled in the other. The message comes
                // from the side that has the rule, so a one-sided grade is reported once.
                if (has && !twin.contains(g.id))
                    out << QStringLiteral("%1：分档 %2「%3」有%4，却没有%5")
                               .arg(label)
                               .arg(g.id)
                               .arg(g.name, QString::fromUtf8(tables[k].label),
                                    QString::fromUtf8(tables[1 - k].label));
            }
        }
    }
}

// Pay data of a run: at most one row per employee, account set and item; every employee who
// counts as paid has his performance pay row.
void checkPayRuns(db::Database& db, QStringList& out) {
    // Reports groups of run, account set, employee and item that have more than one row.
    QSqlQuery q = db.run(QStringLiteral(
        "select EPN_ID,EAT_ID,E_ID,EAI_ID,count(*) from ExamEmpPayData "
        "group by EPN_ID,EAT_ID,E_ID,EAI_ID having count(*)>1 order by EPN_ID,EAT_ID,E_ID,EAI_ID"));
    while (q.next())
        out << QStringLiteral("工资期次 %1 帐套 %2：员工 %3 的工资项目 EAI_ID=%4 有 %5 行")
                   .arg(q.value(0).toLongLong())
                   .arg(q.value(1).toLongLong())
                   .arg(q.value(2).toLongLong())
                   .arg(q.value(3).toLongLong())
                   .arg(q.value(4).toInt());
    // Reports each employee in a run and account set whose rows include zero or more than one of
    // type 4; both cases give the same message.
    QSqlQuery r = db.run(QStringLiteral(
        "select EPN_ID,EAT_ID,E_ID from ExamEmpPayData group by EPN_ID,EAT_ID,E_ID "
        "having sum(case when EEPD_EAIType=4 then 1 else 0 end)<>1 order by EPN_ID,EAT_ID,E_ID"));
    while (r.next())
        out << QStringLiteral("工资期次 %1 帐套 %2：员工 %3 的工资缺少或重复绩效工资行")
                   .arg(r.value(0).toLongLong())
                   .arg(r.value(1).toLongLong())
                   .arg(r.value(2).toLongLong());

    // The performance pay of each row against the grade of the final score and the pay level
    // it is computed from: a score or level changed behind the program's back shows here.
    struct PayRow {
        qint64 epn, eat, eId;
        db::Money pay;
    };
    // Grouped by the EIF_ID behind each pay run, so PerformancePayAmounts is called once per
    // project with all its employees.
    std::map<qint64, std::vector<PayRow>> byProject;
    for (const db::Row& r : db.select(
             QStringLiteral("select n.EIF_ID,d.EPN_ID,d.EAT_ID,d.E_ID,d.EEPD_Pay from ExamEmpPayData d join "
                            "ExamPayName n on n.EPN_ID=d.EPN_ID where d.EEPD_EAIType=? "
                            "order by n.EIF_ID,d.EPN_ID,d.EAT_ID,d.E_ID"),
             {int(pay::PerformancePay)}))
        byProject[r.id(QStringLiteral("EIF_ID"))].push_back({r.id(QStringLiteral("EPN_ID")), r.id(QStringLiteral("EAT_ID")),
                                                             r.id(QStringLiteral("E_ID")), r.money(QStringLiteral("EEPD_Pay"))});
    for (const auto& [eifId, rows] : byProject) {
        std::vector<qint64> people;
        people.reserve(rows.size());
        for (const PayRow& r : rows) people.push_back(r.eId);
        const std::vector<db::Money> due = pay::PerformancePayAmounts(db, eifId, people);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].pay.cents() != due[i].cents())
                out << QStringLiteral("工资期次 %1 帐套 %2：员工 %3 的绩效工资 %4 与按其考核得分的等级和工资级别计算的 %5 不符")
                           .arg(rows[i].epn)
                           .arg(rows[i].eat)
                           .arg(rows[i].eId)
                           .arg(rows[i].pay.toString(), due[i].toString());
    }
}

}  // namespace

void checkPaySetup(db::Database& db, QStringList& out) {
    duplicateNames(db,
                   QStringLiteral("select '',PL_Name,count(*) from PayLevel group by PL_Name "
                                  "having count(*)>1 order by PL_Name"),
                   QStringLiteral("工资级别%1"), out);
    duplicateNames(db,
                   QStringLiteral("select '',EAT_Name,count(*) from ExamAccTem group by EAT_Name "
                                  "having count(*)>1 order by EAT_Name"),
                   QStringLiteral("帐套%1"), out);
    // Only items with EAI_Type of at least 0 take part in the per-set name check.
    duplicateNames(db,
                   QStringLiteral("select EAT_ID,EAI_Name,count(*) from ExamAccItems where "
                                  "EAI_Type>=0 group by EAT_ID,EAI_Name "
                                  "having count(*)>1 order by EAT_ID,EAI_Name"),
                   QStringLiteral("帐套 %1 的工资项目"), out);
    {
        // The left joins keep membership rows whose set or level is missing. A row missing both
        // produces two messages.
        QSqlQuery q =
            db.run(QStringLiteral("select m.E_ID,m.EAT_ID,m.PL_ID,t.EAT_ID,l.PL_ID from "
                                  "ExamEmpAccTem m left join ExamAccTem t on t.EAT_ID=m.EAT_ID "
                                  "left join PayLevel l on l.PL_ID=m.PL_ID where t.EAT_ID is null "
                                  "or l.PL_ID is null order by m.E_ID"));
        while (q.next()) {
            if (q.value(3).isNull())
                out << QStringLiteral("员工 %1 的帐套成员行指向不存在的帐套 EAT_ID=%2")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toLongLong());
            if (q.value(4).isNull())
                out << QStringLiteral("员工 %1 的帐套成员行指向不存在的工资级别 PL_ID=%2")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(2).toLongLong());
        }
    }
    // The rule and pay-run checks add their messages after the name and membership checks.
    checkRules(db, out);
    checkPayRuns(db, out);
}

}  // namespace zelta::setup::invariants
