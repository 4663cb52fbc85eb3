#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "TestDatabase.h"
#include "appraisal/TableDesign.h"
#include "db/Database.h"
#include "org/OrgFixture.h"

namespace zelta::test {

// A current project with objects, KPIs with scale descriptions and appraisal templates,
// written straight into the tables so the design operations build nothing of their own
// fixture. Units and staff come from the organization fixture.
class DesignFixture {
  public:
    explicit DesignFixture(db::Database& db) : db_(db), org(db) {
        project = db_.insertReturning(
            QStringLiteral("insert into ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,"
                           "EIF_NowFlag,EIF_IfOld,EIF_IsDel) values (?,?,?,1,0,0)"),
            {QStringLiteral("2026年度考核"), QStringLiteral("2026-01-01"),
             QStringLiteral("2026-12-31")},
            QStringLiteral("EIF_ID"));
    }

    qint64 object(int eoClass, qint64 accept, qint64 eifId = 0) {
        return db_.insertReturning(
            QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values (?,?,?)"),
            {eifId ? eifId : project, eoClass, accept}, QStringLiteral("EO_ID"));
    }
    qint64 unitObject(const org::TreeNode& unit) { return object(0, unit.id); }
    qint64 employeeObject(qint64 eId) { return object(1, eId); }

    // A KPI with its scale descriptions, in the order given.
    qint64 kpi(const QString& name, const QStringList& scales = {}) {
        const qint64 id = db_.insertReturning(
            QStringLiteral("insert into ExamContent(EC_Name,EC_IfPub) values (?,1)"), {name},
            QStringLiteral("EC_ID"));
        for (int i = 0; i < scales.size(); ++i)
            db_.exec(
                QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (?,?,?)"),
                {id, scales[i], i + 1});
        return id;
    }

    // A template of KPI lines (KPI id, weight); the line text is the KPI's name.
    qint64 templ(const QString& name, const std::vector<std::pair<qint64, int>>& lines,
                 int total = 100) {
        const qint64 id = db_.insertReturning(
            QStringLiteral("insert into ExamModel(EM_Name,EM_IfPub,EM_Total,EM_CreateMan) "
                           "values (?,1,?,?)"),
            {name, total, QStringLiteral("测试")}, QStringLiteral("EM_ID"));
        for (const auto& [kpiId, point] : lines)
            db_.exec(QStringLiteral("insert into ExamModelData(EM_ID,EC_ID,EMD_ExamContent,"
                                    "EMD_Point) select ?,EC_ID,EC_Name,? from ExamContent "
                                    "where EC_ID=?"),
                     {id, point, kpiId});
        return id;
    }
    appraisal::TemplateChoice choice(qint64 emId) {
        const auto r = db_.selectOne(
            QStringLiteral("select EM_Name,EM_Total from ExamModel where EM_ID=?"), {emId});
        return {emId, r->text(QStringLiteral("EM_Name")), r->number(QStringLiteral("EM_Total"))};
    }

    // A template of `n` lines weighing `points` each, every KPI with `scales` descriptions.
    qint64 evenTemplate(const QString& name, int n, int points, int scales = 2) {
        std::vector<std::pair<qint64, int>> lines;
        for (int i = 0; i < n; ++i) {
            QStringList s;
            for (int k = 0; k < scales; ++k)
                s << QStringLiteral("%1-%2 标度%3").arg(name).arg(i).arg(k);
            lines.push_back({kpi(QStringLiteral("%1 指标%2").arg(name).arg(i), s), points});
        }
        return templ(name, lines);
    }

    // A table of object `eoId` taken from template `emId` with weight `power`, saved.
    appraisal::DesignTable saveTable(qint64 eoId, qint64 emId, int power,
                                     const QString& name = QStringLiteral("考核表")) {
        appraisal::DesignTable t = appraisal::NewTable(eoId);
        appraisal::DesignItemList items;
        t.name = name;
        t.power = power;
        t.adminMan = 1;
        t.adminName = QStringLiteral("主考");
        t.acceptMan = 2;
        t.acceptName = QStringLiteral("被考");
        appraisal::ApplyTemplate(db_, t, items, choice(emId));
        const auto r = appraisal::SaveTable(db_, t, items);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return t;
    }

    int count(const QString& sql, const db::Params& params = {}) {
        return db_.scalar(sql, params).toInt();
    }
    std::pair<int, bool> weight(qint64 eoId) {
        const auto r = db_.selectOne(
            QStringLiteral("select EO_NowPower,EO_BeginFlag from ExamObject where EO_ID=?"),
            {eoId});
        return {r->integer(QStringLiteral("EO_NowPower")), r->flag(QStringLiteral("EO_BeginFlag"))};
    }
    // Rows left without their owner: items without a table, scale descriptions without an
    // item, performance notes without a table.
    int orphans() {
        return count(QStringLiteral("select count(*) from ExamData where ET_ID not in (select "
                                    "ET_ID from ExamTable)")) +
               count(QStringLiteral("select count(*) from ExamDataConsult where ED_ID not in "
                                    "(select ED_ID from ExamData)")) +
               count(QStringLiteral("select count(*) from PerNote where ET_ID not in (select ET_ID "
                                    "from ExamTable)"));
    }

  private:
    db::Database& db_;

  public:
    OrgFixture org;
    qint64 project = 0;
};

}  // namespace zelta::test
