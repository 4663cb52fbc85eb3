/*
 * Builds the text and detail lists of the six-question progress monitor for one appraisal project,
 * given by its EIF_ID. ProgressSummary picks the question's entry in kSummaries, counts with one
 * aggregate statement and turns the three counts into caption lines. ProgressListChoices and
 * ProgressList read kLists, in which each question with a drill-down has a units entry with choice
 * 0 and an employees entry with choice 1. The filters in both tables are fixed SQL fragments
 * pasted into the statements. EO_Class 0 is counted and listed as units and EO_Class 1 as
 * employees.
 */
#include "appraisal/ProjectProgress.h"

#include <QObject>

#include "app/DateFormats.h"

namespace zelta::appraisal {

namespace {

// One summary question: what to count, an optional condition, and for each count the text before
// and after the number.
struct SummaryKind {
    bool tables;         // counts tables of the project's objects, else objects
    const char* filter;  // the extra condition, "" for none
    const char* total[2];
    const char* units[2];
    const char* employees[2];
};

// Kinds 1 to 6.
const SummaryKind kSummaries[] = {
    {false,
     "",
     {"本次考核共建立了", "个考核对象."},
     {"组织机构考核对象", "个."},
     {"员工考核对象", "个."}},
    {false,
     "EO_BeginFlag=0",
     {"共有", "个考核对象未完成考核表的设计."},
     {"组织机构考核对象有", "个未完成考核表的设计."},
     {"员工考核对象有", "个未完成考核表的设计."}},
    {true,
     "",
     {"目前已下发了", "张考核表."},
     {"组织机构考核表已下发", "张."},
     {"员工考核表已下发", "张."}},
    {true,
     "ET_SelfFlag=0",
     {"目前共有", "张考核表还未完成自评."},
     {"组织机构考核表有", "张未完成自评."},
     {"员工考核表有", "张未完成自评."}},
    {true,
     "ET_AdminFlag=0",
     {"目前共有", "张考核表还未完成主评."},
     {"组织机构考核表有", "张未完成主评."},
     {"员工考核表有", "张未完成主评."}},
    {false,
     "EO_EndFlag=0",
     {"共有", "个考核对象未完成考核工作."},
     {"组织机构考核对象有", "个未完成考核工作."},
     {"员工考核对象有", "个未完成考核工作."}},
};

// Translates a table literal through QObject's context, so each entry is looked up exactly as
// written in the tables.
QString tr(const char* text) {
    return QObject::tr(text);
}

// Example: parts {"共有", "个考核对象未完成考核表的设计."} and n 3 give the translated prefix, then "3", then the
// translated suffix.
QString line(const char* const (&parts)[2], int n) {
    return tr(parts[0]) + QString::number(n) + tr(parts[1]);
}

// One drill-down list: the question kind and radio choice it answers, its caption, and whether it
// reads unit objects, employee objects or tables.
struct ListKind {
    int kind;
    int choice;
    const char* caption;
    bool units;   // a list of units (or of employees)
    bool tables;  // a list of tables
    const char* filter;
};

// Only kinds 2, 4, 5 and 6 have entries, so ProgressListChoices gives kinds 1 and 3 an empty list.
const ListKind kLists[] = {
    {2, 0, "未完成考核表设计的组织机构", true, false, "EO_BeginFlag=0"},
    {2, 1, "未完成考核表设计的员工", false, false, "EO_BeginFlag=0"},
    {4, 0, "未完成自评的组织机构考核表", true, true, "ET_SelfFlag=0"},
    {4, 1, "未完成自评的员工考核表", false, true, "ET_SelfFlag=0"},
    {5, 0, "未完成主评的组织机构考核表", true, true, "ET_AdminFlag=0"},
    {5, 1, "未完成主评的员工考核表", false, true, "ET_AdminFlag=0"},
    {6, 0, "未完成考核工作的组织机构", true, false, "EO_EndFlag=0"},
    {6, 1, "未完成考核工作的员工", false, false, "EO_EndFlag=0"},
};

}  // namespace

QStringList ProgressQuestions() {
    return {tr("(1)本次考核共建立了多少个考核对象?"),
            tr("(2)给考核对象设计考核表的情况如何?"),
            tr("(3)目前已下发了多少张考核表?"),
            tr("(4)自评情况如何?"),
            tr("(5)主评情况如何?"),
            tr("(6)考核对象的整体完成情况如何?")};
}

QStringList ProgressSummary(db::Database& db, int kind, qint64 eifId, const QDateTime& now) {
    // Kinds index kSummaries from 1, so kind 4 reads kSummaries[3], the unfinished self-evaluation
    // counts.
    if (kind < 1 || kind > 6) return {};
    const SummaryKind& k = kSummaries[kind - 1];
    const QString filter = QString::fromLatin1(k.filter);
    // One statement counts the total and both classes.
    QString sql =
        QStringLiteral(
            "select count(*) as total, "
            "coalesce(sum(case when o.EO_Class=0 then 1 else 0 end),0) as units, "
            "coalesce(sum(case when o.EO_Class=1 then 1 else 0 end),0) as employees "
            "from %1 where o.EIF_ID=?")
            .arg(k.tables ? QStringLiteral("ExamTable t inner join ExamObject o on o.EO_ID=t.EO_ID")
                          : QStringLiteral("ExamObject o"));
    // The filter is joined with "and" because the statement already ends in the EIF_ID condition.
    // Example: kind 5 counts tables joined to their objects and appends " and ET_AdminFlag=0";
    // kinds 1 and 3 add nothing.
    if (!filter.isEmpty()) sql += QStringLiteral(" and ") + filter;
    const auto r = db.selectOne(sql, {eifId});
    // When no row comes back, every count is 0.
    const int total = r ? r->integer(QStringLiteral("total")) : 0;
    const int units = r ? r->integer(QStringLiteral("units")) : 0;
    const int employees = r ? r->integer(QStringLiteral("employees")) : 0;
    // The block opens with a rule of 49 '=' characters and closes with the formatted time set
    // between runs of 17 and 15 '=' characters.
    return {
        QString(49, QLatin1Char('=')),
        line(k.total, total),
        tr("其中:"),
        line(k.units, units),
        line(k.employees, employees),
        QString(17, QLatin1Char('=')) + app::formatDateTime(now) + QString(15, QLatin1Char('='))};
}

// Captions come in kLists order, so the units item always comes before the employees item.
QStringList ProgressListChoices(int kind) {
    QStringList out;
    for (const ListKind& l : kLists)
        if (l.kind == kind) out << tr(l.caption);
    return out;
}

ProgressListRows ProgressList(db::Database& db, int kind, int choice, qint64 eifId) {
    ProgressListRows out;
    const ListKind* found = nullptr;
    // Each (kind, choice) pair appears once in kLists, so at most one entry is found; an unknown
    // pair returns empty columns and rows.
    for (const ListKind& l : kLists)
        if (l.kind == kind && l.choice == choice) found = &l;
    if (!found) return out;
    const QString filter = QString::fromLatin1(found->filter);
    QString sql;
    // Table lists reach the project through its objects, with EO_Class 0 for the units choice and
    // 1 for the employees choice.
    if (found->tables) {
        out.columns = {tr("考核表名称"), tr("自评者"), tr("主评者"), tr("所占权重")};
        sql = QStringLiteral(
                  "select ET_Name,ET_AcceptName,ET_AdminName,ET_Power from ExamTable where %1 and "
                  "EO_ID in (select EO_ID from ExamObject where EO_Class=%2 and EIF_ID=?) order by "
                  "ET_ID")
                  .arg(filter)
                  .arg(found->units ? 0 : 1);
    } else if (found->units) {
        out.columns = {tr("组织机构名称")};
        sql = QStringLiteral("select O_Name from V_DptObject where %1 and EIF_ID=? order by EO_ID")
                  .arg(filter);
    } else {
        out.columns = {tr("员工姓名"), tr("员工编号"), tr("所在部门"), tr("所在岗位")};
        sql = QStringLiteral(
                  "select E_Name,E_Num,E_Dpt,E_Post from V_EmpObject where %1 and EIF_ID=? order "
                  "by EO_ID")
                  .arg(filter);
    }
    QSqlQuery q = db.run(sql, {eifId});
    // Each select names exactly as many columns as out.columns holds (4, 1 or 4), so reading n
    // values per record takes the whole row in column order.
    const int n = static_cast<int>(out.columns.size());
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < n; ++i) cells << q.value(i).toString();
        out.rows.push_back(std::move(cells));
    }
    return out;
}

}  // namespace zelta::appraisal
