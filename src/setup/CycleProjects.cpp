/*
 * Wraps the project operations used by the demo year so that each step either returns the project
 * id or throws: require turns a refused outcome into a DbError whose text is the step name, a
 * full-width colon and the operation's message.
 */
#include "appraisal/Projects.h"
#include "db/DbError.h"
#include "setup/DemoCycle.h"

// The project steps of the appraisal year (apart from the table steps, whose operations share
// names with the project operations).

namespace zelta::setup::cycle {

using namespace zelta::appraisal;

void require(bool ok, const QString& step, const QString& message) {
    if (!ok) throw db::DbError(QStringLiteral("%1：%2").arg(step, message));
}
void require(const db::Outcome& o, const QString& step) { require(o.ok, step, o.message); }

// The project is started only after its save succeeded, and the id from the save is the one
// returned.
qint64 startNewProject(Database& db, const QString& name, const QDate& begin, const QDate& end) {
    ProjectRow row;
    row.name = name;
    row.beginTime = begin;
    row.endTime = end;
    const ProjectOutcome saved = SaveProject(db, row);
    require(saved.ok, QStringLiteral("新建考核项目"), saved.message);
    const ProjectOutcome started = StartProject(db, saved.id);
    require(started.ok, QStringLiteral("启动考核项目"), started.message);
    return saved.id;
}

qint64 startCopiedProject(Database& db, qint64 fromEifId, const QString& name, const QDate& begin,
                          const QDate& end) {
    const ProjectOutcome copied = CopyProject(db, fromEifId, name, begin, end);
    require(copied.ok, QStringLiteral("复制考核项目"), copied.message);
    // A copied project is started through RestartProject, not StartProject.
    const ProjectOutcome started = RestartProject(db, copied.id);
    require(started.ok, QStringLiteral("启动考核项目"), started.message);
    return copied.id;
}

void endProject(Database& db, qint64 eifId) { require(EndProject(db, eifId), QStringLiteral("结束考核项目")); }

}  // namespace zelta::setup::cycle
