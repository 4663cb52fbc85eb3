#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/PathTree.h"

namespace zelta::appraisal {

// An appraisal project (考核项目): one appraisal period. Its flags tell its state: new (all 0),
// copied or ended (IfOld 1), current (NowFlag 1), deleted (IsDel 1).
struct ProjectRow {
    qint64 id = 0;  // EIF_ID, 0 for a project not yet saved
    QString name;
    QDate beginTime;  // invalid when empty
    QDate endTime;
    bool now = false;    // EIF_NowFlag
    bool ifOld = false;  // EIF_IfOld
    bool isDel = false;  // EIF_IsDel
};

// Every project that is not deleted, oldest first.
std::vector<ProjectRow> ListProjects(db::Database& db);
// One project by id, deleted or not; nothing when there is no such row.
std::optional<ProjectRow> OpenProject(db::Database& db, qint64 eifId);
// A new, unsaved project starting today.
ProjectRow NewProject(const QDate& today);

// Which box a refused input belongs to, so the window can put the focus there.
enum class ProjectField { None, Name, BeginTime, EndTime };

// Which box shows an outcome: information, warning or error differ by operation.
using org::Notice;

struct ProjectOutcome {
    bool ok = true;
    QString message;  // empty: nothing to show
    Notice notice = Notice::None;
    ProjectField field = ProjectField::None;
    qint64 id = 0;      // the project written (save, copy)
    int units = 0;      // unit objects created (start, restart)
    int employees = 0;  // employee objects created (start, restart)

    explicit operator bool() const { return ok; }
    static ProjectOutcome refused(const QString& text, ProjectField f = ProjectField::None) {
        ProjectOutcome o;
        o.ok = false;
        o.message = text;
        o.notice = Notice::Warning;
        o.field = f;
        return o;
    }
    static ProjectOutcome failed(const QString& text, Notice n = Notice::Error) {
        ProjectOutcome o;
        o.ok = false;
        o.message = text;
        o.notice = n;
        return o;
    }
};

// Checks the name (trimmed, not empty), the end date (required) and the period (the end not
// before the begin), then inserts the row (id 0) or updates its name and dates. The flags are
// never written here. A database failure throws DbError.
ProjectOutcome SaveProject(db::Database& db, const ProjectRow& row);

// Soft deletion (EIF_IsDel=1); the current project is refused, checked on the locked row.
// The caller asks "确定要删除当前项目吗?" first.
db::Outcome DeleteProject(db::Database& db, qint64 eifId);

// Progress of a copy: objects and tables copied so far, of their totals.
struct CopyProgress {
    int objectsDone = 0, objectsTotal = 0;
    int tablesDone = 0, tablesTotal = 0;
};
using CopyProgressFn = std::function<void(const CopyProgress&)>;

// A new project (IfOld 1) holding a copy of the old project's design: its objects, tables,
// items and the items' scale descriptions, nothing scored. One transaction; success carries
// "创建成功！" and the new id, failure "创建失败，请重新尝试！".
ProjectOutcome CopyProject(db::Database& db, qint64 oldEifId, const QString& name,
                           const QDate& beginTime, const QDate& endTime,
                           const CopyProgressFn& progress = {});

// Starting a never-run project: it becomes current and gets one object per active employee
// and per unit. Refused while another project is current (checked inside the transaction on
// the locked project rows), and for an old project, which RestartProject starts.
ProjectOutcome StartProject(db::Database& db, qint64 eifId);
// Starting an old (copied or ended) project again: it becomes current and gets objects only
// for the active employees and units it lacks.
ProjectOutcome RestartProject(db::Database& db, qint64 eifId);

// Ending the current project: every object receives the grade name of its final score
// (rounded to a whole number, halves to even) and the project becomes old and not current,
// all in one transaction. `progress` is told the objects graded so far of their total; an
// exception it throws rolls everything back.
using EndProgressFn = std::function<void(int done, int total)>;
db::Outcome EndProject(db::Database& db, qint64 eifId, const EndProgressFn& progress = {});

// How many objects of the project are not finished (not all their tables audited): ending the
// project grades them from the final score they hold, which is 0 unless corrected.
int CountUnfinishedObjects(db::Database& db, qint64 eifId);
// The question asked before ending: with unfinished objects, how many and what becomes of
// them, then "请确定所有的考核对象已完成考核工作！\n确实要结束当前考核吗？".
QString endProjectQuestion(int unfinished);

// Texts the window and the operations share.
QString notCurrentProjectText();   // a project other than the current one cannot be ended
QString anotherProjectRunsText();  // a second project cannot start while one is current
QString periodReversedText();      // end date before begin date

}  // namespace zelta::appraisal
