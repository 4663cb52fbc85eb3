#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::resources {

// A grade template (结果分档模板): a score range cut into named grades. Exactly one template
// is active (CM_Flag=1); only that one is seen by the rest of the program.
struct GradeTemplate {
    qint64 id = 0;  // CM_ID, 0 for a template not yet saved
    QString name;
    QString total;  // CM_Total as text: the dialog's box, checked and converted on save
    QString createMan;
    QDate createTime;
    QString describe;
    bool active = false;  // CM_Flag as read; never written by SaveGradeTemplate
};

// One grade (分档) of a template: the band from `min` to `max`.
struct Grade {
    qint64 id = 0;  // CMD_ID
    qint64 templateId = 0;
    QString name;
    int max = 0;
    int min = 0;
    QString say;
};

// Every template, in creation order.
std::vector<GradeTemplate> ListGradeTemplates(db::Database& db);
// The grades of one template in creation order (CMD_ID), highest band first.
std::vector<Grade> ListGrades(db::Database& db, qint64 cmId);

// Which box a refused input belongs to, so the dialog can put the focus there.
enum class GradeField { None, Name, CreateMan, Total, Min, Say };

struct GradeOutcome {
    bool ok = true;
    QString message;  // the refusal or failure to show; empty on a silent success
    GradeField field = GradeField::None;
    qint64 id = 0;  // the row written

    explicit operator bool() const { return ok; }
};

// A new template as the dialog starts it: the user as creator, today as creation date.
GradeTemplate newGradeTemplate(const QString& currentUserName, const QDate& today);

// Checks name, creator and total (trimmed, in that order) and writes the row: inserted when
// its id is 0, else updated. CM_Flag is never written, so a new template starts inactive.
// A database failure throws DbError.
GradeOutcome SaveGradeTemplate(db::Database& db, const GradeTemplate& row);

// The active template cannot be deleted: "模板正在使用中，不能删除！". Otherwise only the
// CompanyModel row goes; its grades and their pay rule rows stay (lookups go through the
// active template and never reach them). The caller asks "确定删除当前模板吗？" first.
db::Outcome DeleteGradeTemplate(db::Database& db, qint64 cmId);
// True when the template is the active one right now.
bool isActiveGradeTemplate(db::Database& db, qint64 cmId);

// Makes `cmId` the only active template; both updates run in one transaction, so a failure
// never leaves the program without an active template. Success carries "设置成功！".
db::Outcome SetActiveGradeTemplate(db::Database& db, qint64 cmId);

// The maximum the next grade of the template must take: the newest grade's minimum, or the
// template total when it has no grade yet.
int NextGradeMax(db::Database& db, qint64 cmId);

// Adds a grade whose maximum chains from NextGradeMax, with one EmpPay and one OgnPay row
// per existing pay level, in one transaction. Texts come as typed in the dialog; refusals
// are information boxes, a database failure "保存失败：" followed by the engine's text.
GradeOutcome AddGrade(db::Database& db, qint64 cmId, const QString& name, const QString& minText,
                      const QString& say);

// Deletes the newest grade of the template (never a middle one, which would break the
// chain) with its pay rule rows, in one transaction. Nothing to delete: success, id 0.
GradeOutcome DeleteNewestGrade(db::Database& db, qint64 cmId);

}  // namespace zelta::resources
