/*
 * Builds a finished appraisal project for a generated organization by running the same steps a
 * user takes through the appraisal year. It first ensures an active grade template. It then
 * creates five public KPIs and one weighted template built from them. Next it starts a project and
 * designs every table from that template. Each table is self-evaluated, then main-evaluated, with
 * a seeded scorer. Finally it applies one veto and alternating corrections to every 500th employee
 * object, and ends the project. Any refused step stops the run through require, with the step's
 * name and message.
 */
#include "setup/ShippedRows.h"
#include "org/PathTree.h"
#include "resources/AppraisalTemplates.h"
#include "resources/GradeTemplates.h"
#include "resources/KpiLibrary.h"
#include "resources/TemplateItemList.h"
#include "setup/DemoCycle.h"
#include "setup/OrgGenerator.h"

// The finished project of a generated organization, made with the steps of the appraisal year.

namespace zelta::setup {

namespace {

using cycle::require;

QString nameOf(Database& db, qint64 eId) {
    return db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {eId}).toString();
}

// A class (or group) under the root of a classification tree, added as the tree window adds it.
org::TreeNode classUnderRoot(Database& db, org::TreeKind kind, const QString& name) {
    // The node handed to AddTreeNode describes the root itself, so adding with Placing::Child puts
    // the new class directly under the root.
    const setup::shipped::TreeRoot root = setup::shipped::treeRoot(db, org::treeTable(kind));
    org::TreeNode node;
    node.id = root.id;
    node.idClass = org::RootNode;
    node.path = root.path;
    const org::TreeOutcome added = org::AddTreeNode(db, kind, node, org::Placing::Child, name);
    require(added.node.has_value(), name, added.message);
    return *added.node;
}

// The active grade template, made with five grades when there is none.
void ensureGradeTemplate(Database& db, const QString& creator, const QDate& today) {
    // Any active template (CM_Flag=1) is kept as it is, so a second run adds no second template.
    if (db.scalar(QStringLiteral("select count(*) from CompanyModel where CM_Flag=1")).toInt() > 0) return;
    resources::GradeTemplate t = resources::newGradeTemplate(creator, today);
    t.name = QStringLiteral("五级分档");
    t.total = QStringLiteral("100");
    const resources::GradeOutcome saved = resources::SaveGradeTemplate(db, t);
    require(saved.ok, QStringLiteral("结果分档模板"), saved.message);
    // Each grade has its name, its minimum score as text and a description. The minimums run from
    // 90 down to 0, so every score on the 100 scale falls into a grade.
    const struct {
        const char* name;
        const char* min;
        const char* say;
    } grades[] = {{"优秀", "90", "全面超出岗位要求。"},
                  {"良好", "80", "达到并部分超出岗位要求。"},
                  {"合格", "70", "达到岗位基本要求。"},
                  {"基本合格", "60", "部分未达到岗位要求。"},
                  {"不合格", "0", "未达到岗位要求。"}};
    for (const auto& g : grades) {
        // Grades can only be added after the template is saved, because they attach to saved.id.
        const resources::GradeOutcome added = resources::AddGrade(db, saved.id, QString::fromUtf8(g.name),
                                                                  QString::fromLatin1(g.min), QString::fromUtf8(g.say));
        require(added.ok, QStringLiteral("结果分档"), added.message);
    }
    // The template is activated only after all five grades exist.
    require(resources::SetActiveGradeTemplate(db, saved.id), QStringLiteral("启用分档模板"));
}

// The appraisal template every table is made from, with its KPIs.
qint64 makeTemplate(Database& db, qint64 creator, const QString& creatorName, const QDate& today) {
    const org::TreeNode kpiClass = classUnderRoot(db, org::TreeKind::KpiClassA, QStringLiteral("通用指标"));
    std::vector<resources::Kpi> kpis;
    // The five KPIs share one class under the KPI root and are saved one by one, in this order,
    // before any template item refers to them.
    for (const char* name : {"工作目标完成率", "工作质量", "团队协作", "专业能力", "工作纪律"}) {
        resources::NewKpiResult k = resources::NewKPI(org::TreeKind::KpiClassA, kpiClass, creator);
        require(k.kpi.has_value(), QStringLiteral("考核指标"), k.refusal);
        k.kpi->name = QString::fromUtf8(name);
        k.kpi->isPublic = true;
        require(resources::SaveKPI(db, *k.kpi), QStringLiteral("考核指标"));
        kpis.push_back(*k.kpi);
    }
    const org::TreeNode group = classUnderRoot(db, org::TreeKind::TemplateGroup, QStringLiteral("通用模板"));
    resources::NewTemplateResult t = resources::NewTemplate(db, group, creator, creatorName, today);
    require(t.row.has_value(), QStringLiteral("考核表模板"), t.refusal);
    t.row->name = QStringLiteral("通用年度考核表");
    t.row->isPublic = true;
    require(resources::SaveTemplate(db, *t.row), QStringLiteral("考核表模板"));
    resources::TemplateItemList items;
    items.load(db, t.row->id);
    items.addKPIs(kpis);
    // The weights 40, 20, 15, 15 and 10 sum to 100 and are applied by index, in the order the KPIs
    // were added.
    const int weights[] = {40, 20, 15, 15, 10};
    for (int i = 0; i < items.size(); ++i) items.setPoint(i, weights[i]);
    const resources::ItemsSaveResult saved = items.save(db);
    // A save can succeed yet leave the template unusable, so both flags are required.
    require(saved.ok && saved.usable, QStringLiteral("考核表模板"), saved.messages.join(QLatin1Char(' ')));
    return t.row->id;
}

}  // namespace

FinishedProject generateFinishedProject(Database& db, const GeneratedOrg& org, const FinishedProjectParams& params) {
    // The first head acts as top manager and the second as corrector, who also creates the
    // template and the grades.
    require(org.headIds.size() >= 2, QStringLiteral("考核项目"), QStringLiteral("组织中至少需要两位负责人"));
    cycle::DesignPeople people;
    people.topManager = org.headIds[0];
    people.topManagerName = nameOf(db, people.topManager);
    people.corrector = org.headIds[1];
    people.correctorName = nameOf(db, people.corrector);
    // The project's end date serves as the creation date of the grade template, KPIs and template.
    const QDate today = params.end;
    // Held for the whole function, so it stays in scope through every step below.
    const cycle::UnsyncedCommits quick(db);

    ensureGradeTemplate(db, people.correctorName, today);
    const qint64 em = makeTemplate(db, people.corrector, people.correctorName, today);

    FinishedProject out;
    out.eifId = cycle::startNewProject(db, params.name, params.begin, params.end);
    // The chooser ignores its arguments and returns the one template for every table.
    cycle::designTables(db, out.eifId, people, em, [em](bool, const QString&, const QString&) { return em; });
    cycle::Scorer scorer(params.seed);
    const std::vector<qint64> tables = cycle::tablesOf(db, out.eifId);
    // Each table is self-evaluated before it is main-evaluated.
    for (const qint64 et : tables) {
        cycle::selfEvaluate(db, et, scorer);
        cycle::mainEvaluate(db, et, scorer);
    }
    out.tables = static_cast<int>(tables.size());

    // A correction on every 500th employee object and the veto on the first.
    const db::Rows objects = db.select(QStringLiteral("select EO_ID from ExamObject where EIF_ID=? and EO_Class=1 "
                                                      "order by EO_ID"),
                                       {out.eifId});
    // Objects are ordered by EO_ID and taken at indexes 0, 500, 1000 and so on. Index 0 gets the
    // veto with no score change. At 500, (500/500)%2 is 1, giving +3; at 1000 it is 0, giving -3.
    // A project with fewer than 501 employee objects gets only the veto.
    for (std::size_t i = 0; i < objects.size(); i += 500) {
        const qint64 eo = objects[i].id(QStringLiteral("EO_ID"));
        if (i == 0)
            cycle::correct(db, eo, 0, {}, true, QStringLiteral("违反公司规章制度。"));
        else
            cycle::correct(db, eo, (i / 500) % 2 ? 3 : -3, QStringLiteral("综合评定调整。"));
    }
    // The project is ended only after the corrections, so they are part of the finished project.
    cycle::endProject(db, out.eifId);
    return out;
}

}  // namespace zelta::setup
