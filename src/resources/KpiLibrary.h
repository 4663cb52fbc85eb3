#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/PathTree.h"

namespace zelta::resources {

// A KPI (考核指标) of the library.
struct Kpi {
    qint64 id = 0;  // EC_ID; 0 for a KPI not yet saved
    QString name;
    QString memo;
    bool isPublic = false;          // EC_IfPub 1
    std::optional<qint64> creator;  // E_ID; for imported KPIs the user who imported them
    std::optional<qint64> classA;   // ST_ID in ContentClass
    std::optional<qint64> classB;   // Con_ST_ID in ContentClass2
};

Kpi kpiFromRow(const db::Row& row);

// The KPIs of one class of tree A or B that the user may see under his data scope.
std::vector<Kpi> LoadKPIList(db::Database& db, org::TreeKind tree, qint64 classId, qint64 eId,
                             int scope);

// A new KPI filed under `node` of `tree`, created by `eId`; the other tree's class stays
// empty. The root holds no KPI: "新增失败,无法确定指标分类A!" (or B) in `refusal`.
struct NewKpiResult {
    std::optional<Kpi> kpi;
    QString refusal;
};
NewKpiResult NewKPI(org::TreeKind tree, const org::TreeNode& node, qint64 eId);

// Checks the name ("名称不能为空!") and writes the KPI: inserted when its id is 0 (the new
// id is stored in `kpi`), else updated. A database failure: "保存失败，请重试!".
db::Outcome SaveKPI(db::Database& db, Kpi& kpi);

// Deletes the ExamContent row only: its scale descriptions and the template lines copied
// from it stay, as appraisal data made from it keeps its own copies.
void DeleteKPI(db::Database& db, qint64 ecId);

// Files a KPI under a class of tree A (ST_ID) or B (Con_ST_ID); the other column is left as
// it is. The root is refused.
db::Outcome AssignKPIClass(db::Database& db, qint64 ecId, org::TreeKind tree,
                           const org::TreeNode& node);

// Every KPI whose name contains `keyword` (trimmed; %, _ and \ taken literally, letter case
// ignored), whatever its class, public flag or creator.
std::vector<Kpi> SearchKPIs(db::Database& db, const QString& keyword);

// The filter of the KPI list, applied to the loaded rows. On: by name (contains, letter case
// ignored) and always by the public flag, so a filter shows public or private KPIs, never
// both.
struct KpiFilter {
    bool on = false;
    bool byName = false;
    QString name;
    bool publicOnly = false;

    bool matches(const Kpi& kpi) const;
};
// The filter dialog's "确 定": the filter, or the refusal "指标不能空！" for an empty name.
struct KpiFilterResult {
    std::optional<KpiFilter> filter;
    QString refusal;
};
KpiFilterResult BuildKPIFilter(bool on, bool byName, const QString& name, bool publicOnly);

// A scale description (达标标度) of a KPI.
struct Scale {
    qint64 id = 0;  // CCo_ID; 0 for one not yet saved
    qint64 kpiId = 0;
    QString name;
    double exp = 0;  // CCo_Exp, never entered by the program
};
std::vector<Scale> LoadScales(db::Database& db, qint64 ecId);
// Inserts (id 0, new id stored) or updates the description's text.
void SaveScale(db::Database& db, Scale& scale);
void DeleteScale(db::Database& db, qint64 ccoId);

}  // namespace zelta::resources
