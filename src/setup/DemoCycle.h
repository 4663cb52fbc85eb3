#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <random>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::setup::cycle {

using db::Database;

// The steps of an appraisal year, each one written through the program's own operations, so
// that whatever they leave keeps every rule the operations keep. A refused step throws
// DbError with the operation's message.

// Saves a new project and starts it (another one must not be current).
qint64 startNewProject(Database& db, const QString& name, const QDate& begin, const QDate& end);
// Copies an old project's design into a new project and starts it.
qint64 startCopiedProject(Database& db, qint64 fromEifId, const QString& name, const QDate& begin,
                          const QDate& end);

// Who designs and corrects: the final corrector of every object, and the evaluators used where
// an employee has no head above him.
struct DesignPeople {
    qint64 corrector = 0;  // E_ID of the final corrector (and of the top manager's main evaluator)
    QString correctorName;
    qint64 topManager = 0;  // main evaluator of the heads and of the units
    QString topManagerName;
};
// Picks the template of an employee object's table: (E_Admin, E_Dpt, E_Post) -> EM_ID.
using TemplatePicker = std::function<qint64(bool head, const QString& dpt, const QString& post)>;
// Gives every object of the project without tables one table of weight 100 from the picked
// template: employees evaluate themselves and their unit head evaluates them (heads: the top
// manager; the top manager: the corrector); a unit's head evaluates the unit and the top
// manager (or the corrector for his own unit) evaluates it. Employees who share a template
// and a main evaluator are saved at once as copies of one table. Returns the tables written.
int designTables(Database& db, qint64 eifId, const DesignPeople& people, qint64 unitTemplate,
                 const TemplatePicker& pickTemplate);

// Scores the tables of the current project.
struct Scorer {
    explicit Scorer(unsigned s) : seed(s), rng(s) {}
    unsigned seed;
    std::mt19937 rng;
    // Every item score lies within [base - 8, base + 6] of the object's base, drawn per object.
    int lowBase = 62, highBase = 96;
};
// The self evaluator scores and submits the table.
void selfEvaluate(Database& db, qint64 etId, Scorer& scorer);
// The main evaluator scores (with an optional correction of the table sum) and audits it.
void mainEvaluate(Database& db, qint64 etId, Scorer& scorer, double modify = 0,
                  const QString& modifyMemo = {});
// Every table of the project not yet self evaluated / audited, in ET_ID order.
std::vector<qint64> tablesOf(Database& db, qint64 eifId);
// The final corrector's entry on one object.
void correct(Database& db, qint64 eoId, double adminEdit, const QString& memo, bool veto = false,
             const QString& vetoMemo = {});
void endProject(Database& db, qint64 eifId);

// While alive, the connection's commits do not wait for the disk: the thousands of small
// transactions of a generated appraisal year would otherwise spend their time there. Only for
// databases being built, which a crash simply has built again.
class UnsyncedCommits {
public:
    explicit UnsyncedCommits(Database& db);
    ~UnsyncedCommits();
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

private:
    Database& db_;
    QString restore_;
};

// Throws DbError "{step}：{message}" unless `ok`.
void require(bool ok, const QString& step, const QString& message);
void require(const db::Outcome& o, const QString& step);

}  // namespace zelta::setup::cycle

namespace zelta::setup::demo {

using db::Database;

// What the demo's appraisal year left behind.
struct CycleSummary {
    qint64 firstEnded = 0;
    qint64 secondEnded = 0;  // its pay is generated
    qint64 running = 0;
};
// On a database that demo::fill has just filled: two ended projects (designed, scored,
// audited, corrected with one veto, graded), the running project half self evaluated and a
// third audited with performance notes on some tables, and the pay of the second ended
// project for the account set.
CycleSummary runCycle(Database& db);

}  // namespace zelta::setup::demo
