#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/PathTree.h"

namespace zelta::resources {

// An appraisal template (考核表模板): weighted KPI lines filed in a template group.
struct ExamTemplate {
    qint64 id = 0;  // EM_ID; 0 for a template not yet saved
    QString name;
    bool isPublic = false;  // EM_IfPub 1
    int total = 0;          // EM_Total: the active grade template's total when created
    int nowTotal = 0;       // EM_NowTotal: the weight sum at the last designer save
    bool usable = false;    // EM_Flag: the weights totalled 100 at that save
    QString describe;
    qint64 groupId = 0;             // ST_ID in ExamModelGroup
    std::optional<qint64> creator;  // E_ID
    QDate createTime;
    QString createMan;
};

ExamTemplate templateFromRow(const db::Row& row);
std::optional<ExamTemplate> readTemplate(db::Database& db, qint64 emId);

// The templates of one group that the user may see under his data scope.
std::vector<ExamTemplate> LoadTemplateList(db::Database& db, qint64 groupId, qint64 eId, int scope);

// A new template in `group`: the user as creator, today's date and the active grade
// template's total (the first one read, should several be flagged). Refused on the root
// ("新增失败,无法确定模板分组!") and without an active grade template
// ("当前没有可用的分档模板，请检查！", an error box).
struct NewTemplateResult {
    std::optional<ExamTemplate> row;
    QString refusal;
    bool refusalIsError = false;
};
NewTemplateResult NewTemplate(db::Database& db, const org::TreeNode& group, qint64 eId,
                              const QString& userName, const QDate& today);

// Checks name ("名称不能为空!") and creator ("创建人不能为空!") and writes the row: inserted
// when its id is 0 (the new id stored in `row`), else its name, public flag and description
// updated. Totals and the usable flag change only through the designer's save.
// A database failure: "保存失败，请重试!".
db::Outcome SaveTemplate(db::Database& db, ExamTemplate& row);

// Deletes a template with its lines, in one transaction; on failure "删除失败！".
db::Outcome DeleteTemplate(db::Database& db, qint64 emId);

// Copies a template with its lines into `groupId` under `name` (trimmed; empty:
// "新名称不能为空!"), with the user as creator and today's date. The copy keeps the public
// flag, totals, description and usable flag. One transaction; on failure "保存失败!".
// Success carries "保存成功!" and the copy's id.
struct SaveAsResult {
    bool ok = false;
    QString message;
    qint64 newId = 0;
};
SaveAsResult SaveTemplateAs(db::Database& db, qint64 emId, qint64 groupId, const QString& name,
                            qint64 eId, const QString& userName, const QDate& today);

// The filter of the template list, applied to the loaded rows; like the KPI filter, but on
// the usable flag.
struct TemplateFilter {
    bool on = false;
    bool byName = false;
    QString name;
    bool usableOnly = false;

    bool matches(const ExamTemplate& t) const;
};
struct TemplateFilterResult {
    std::optional<TemplateFilter> filter;
    QString refusal;  // "模板名称不能空！"
};
TemplateFilterResult BuildTemplateFilter(bool on, bool byName, const QString& name,
                                         bool usableOnly);

// What the template picker hands back to table design: the total score, not the weight sum.
struct PickedTemplate {
    qint64 id = 0;
    QString name;
    int total = 0;
};

}  // namespace zelta::resources
