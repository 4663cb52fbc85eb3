#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "db/SqlValue.h"

namespace zelta::pay {

// The performance pay of an employee in a project: coefficient × base of his pay level's rule
// for the grade of his rounded final score, plus, when the level says so, the unit rule for
// the grade of the rounded final score of his organization unit at the level's unit level.
// Grades come from the grade template active now. 0 when he has no pay level.
db::Money PerformancePayAmount(db::Database& db, qint64 eId, qint64 eifId);
// The same for several employees of one project, reading each rule and grade once.
std::vector<db::Money> PerformancePayAmounts(db::Database& db, qint64 eifId, const std::vector<qint64>& eIds);

// The pay run (EPN_ID) of a project, created with the project's name the first time.
qint64 GetOrCreatePayRun(db::Database& db, qint64 eifId, const QString& projectName);

// A pay run as the pay window lists it.
struct PayRun {
    qint64 id = 0;  // EPN_ID
    qint64 projectId = 0;
    QString name;
};
std::vector<PayRun> ListPayRuns(db::Database& db);

// What a generation reports. `paid` members were written in full; with `stopped` the user
// stopped between two members and may run again to finish; on failure `message` says why and
// the member being written kept nothing.
struct GenerateOutcome {
    bool ok = true;
    bool stopped = false;
    bool nobody = false;  // no member of the set without pay data in this run
    int paid = 0;
    int total = 0;
    QString message;
    explicit operator bool() const { return ok; }
};

struct GenerateOptions {
    // Called after each member, with the number done and the number to do; false stops.
    std::function<bool(int done, int total)> progress;
    // Called inside a member's transaction once his rows are written; throwing rolls that
    // member back and ends the run (tests use it to break a run half-way).
    std::function<void(qint64 eId)> memberWritten;
};

// Writes the pay data of every member of the account set who has none in the project's pay
// run yet: one row per pay item with its initial amount, the performance pay item holding
// PerformancePayAmount. Members are committed in short batches, each member inside a savepoint
// of his own, so a member is either fully paid or not at all, and a failure keeps the members
// written before it. Members paid meanwhile by another user are skipped under the write lock.
GenerateOutcome GeneratePay(db::Database& db, qint64 eifId, const QString& projectName,
                            qint64 eatId, const GenerateOptions& options = {});

// "该帐套下本次考核没有需要下载工资的员工！" and "{n}个员工绩效工资下载成功！".
QString nobodyToPayMessage();
QString paidMessage(int n);

// Deletes one employee's pay data of a run and account set (he may be generated again).
db::Outcome DeleteEmployeePay(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId);
// Deletes the pay data of every employee of the account set in the run.
db::Outcome DeletePaySheet(db::Database& db, qint64 epnId, qint64 eatId);

// One line of the pay card: an item the employee's pay holds (the totals are not shown).
struct PayCardLine {
    qint64 rowId = 0;  // EEPD_ID
    qint64 itemId = 0;  // EAI_ID
    QString name;
    int type = 0;
    db::Money amount;
};
std::vector<PayCardLine> LoadPayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId);
// Writes the amounts of the card's lines (by EEPD_ID, only rows of that employee, run and
// account set, never a total), in one transaction; "保存失败！" with the cause on error.
db::Outcome SavePayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId,
                        const std::vector<PayCardLine>& lines);

}  // namespace zelta::pay
