/*
 * Drives the demo appraisal year through the program's own appraisal operations. designTables
 * gives every object of a project that still lacks a table one table from a template, selfEvaluate
 * and mainEvaluate score and pass each table on, correct enters the final corrector's result, and
 * runCycle chains these over two ended projects and a running one. Each object's score level comes
 * from objectBase, which reseeds from the object id, while item spreads and idea texts come from
 * the Scorer's shared generator, so changing the order of calls changes them. Any refused step
 * throws DbError through require.
 */
#include "setup/DemoCycle.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

#include "appraisal/EvaluationTables.h"
#include "appraisal/FinalCorrection.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/PerformanceNotes.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/TableDesign.h"
#include "db/DbError.h"
#include "db/SqlValue.h"
#include "pay/PayRun.h"

namespace zelta::setup::cycle {

using namespace zelta::appraisal;
using db::DbError;

namespace {

QString employeeName(Database& db, qint64 eId) {
    return db.scalar(QStringLiteral("select E_Name from Employee where E_ID=?"), {eId}).toString();
}

// The main evaluator of an employee: the head of his unit, or for a head (and anyone without
// one) the top manager, and for the top manager the corrector.
std::pair<qint64, QString> mainEvaluatorOf(Database& db, qint64 eId, const DesignPeople& p) {
    // Tested before the head lookup, so the top manager's table always goes to the corrector
    // whatever TakeHeadOfEmployee would return.
    if (eId == p.topManager) return {p.corrector, p.correctorName};
    const HeadChoice h = TakeHeadOfEmployee(db, eId);
    // When the lookup fails or names the employee himself, the top manager is used instead.
    if (h.ok() && h.eId != eId) return {h.eId, h.name};
    return {p.topManager, p.topManagerName};
}

// An unknown EM_ID throws rather than designing a table from nothing.
TemplateChoice templateChoice(Database& db, qint64 emId) {
    const db::Rows r = db.select(QStringLiteral("select EM_Name,EM_Total from ExamModel where EM_ID=?"), {emId});
    require(!r.empty(), QStringLiteral("考核表设计"), QStringLiteral("考核模板 %1 不存在").arg(emId));
    return {emId, r.front().text(QStringLiteral("EM_Name")), r.front().number(QStringLiteral("EM_Total"))};
}

// One table of weight 100 from the template for `eoId`, copied to `copies`.
void saveTable(Database& db, qint64 eoId, const TemplateChoice& t, qint64 acceptMan, const QString& acceptName,
               qint64 adminMan, const QString& adminName, const std::vector<CopyTarget>& copies) {
    // The name, power, accept and admin fields are set after ApplyTemplate, so these values win
    // over whatever it left in them.
    DesignTable table = NewTable(eoId);
    DesignItemList items;
    ApplyTemplate(db, table, items, t);
    table.name = t.name;
    table.power = 100;
    table.acceptMan = acceptMan;
    table.acceptName = acceptName;
    table.adminMan = adminMan;
    table.adminName = adminName;
    // Checking before saving means a table the checker refuses throws with its message and nothing
    // is written; the weight is passed as the text "100" to match power.
    const SaveCheck check = CheckTableForSave(table, QStringLiteral("100"), items, true);
    require(check.ok(), QStringLiteral("考核表设计"), check.message);
    // One call writes the table for eoId and the same design for every object in copies; an empty
    // copies list writes just the one table.
    const SaveResult saved = SaveTable(db, table, items, copies);
    require(saved.ok, QStringLiteral("考核表设计"), saved.message);
}

// Draws an integer percentage near base, clamps it to 0..100 and takes that share of full, rounded
// to hundredths. Example: base 80 with a spread of -3 gives 77; with full 50, round(3850)/100 =
// 38.5.
double drawScore(std::mt19937& rng, int base, double full) {
    // The spread is uneven, -8 to +6, so item scores lean slightly below the object's base.
    std::uniform_int_distribution<int> spread(-8, 6);
    const int s = std::clamp(base + spread(rng), 0, 100);
    return std::round(s * full) / 100.0;
}

int objectBase(const Scorer& s, qint64 eoId) {
    // A fresh generator seeded from the object id and the Scorer's seed: the same object gets the
    // same base in its self and main evaluation, and scorer.rng is not advanced.
    std::mt19937 r(static_cast<unsigned>(eoId * 2654435761u) ^ s.seed);
    std::uniform_int_distribution<int> base(s.lowBase, s.highBase);
    return base(r);
}

const char* const kSelfIdeas[] = {
    "本期按计划完成了主要工作，个别任务因需求变更有所延期，下期加强进度管理。",
    "本期工作目标基本达成，在团队协作和专业能力方面有明显提升。",
    "超额完成了本期任务，并主动承担了部分额外工作。",
    "本期完成情况一般，部分指标未达预期，已制定改进计划。",
};
const char* const kAdminIdeas[] = {
    "工作态度端正，业绩达到预期，希望在计划性上继续加强。",
    "表现突出，能够主动解决问题，是团队的骨干。",
    "完成了主要任务，专业能力有待进一步提高。",
    "本期表现稳定，建议多参与跨部门协作。",
};

template <std::size_t N>
QString pick(std::mt19937& rng, const char* const (&list)[N]) {
    return QString::fromUtf8(list[rng() % N]);
}

}  // namespace

int designTables(Database& db, qint64 eifId, const DesignPeople& people, qint64 unitTemplate,
                 const TemplatePicker& pickTemplate) {
    int written = 0;
    // Appended to both object queries so only objects with no ExamTable yet are designed; a second
    // call on the same project covers only objects added since the first.
    const QString bare = QStringLiteral(" and not exists (select 1 from ExamTable t where t.EO_ID=o.EO_ID)");

    // Units: their head scores himself for the unit.
    const TemplateChoice unitChoice = templateChoice(db, unitTemplate);
    // Unit objects (EO_Class 0) joined to their tree node, whose id and level let TakeUnitHead
    // find the head.
    for (const db::Row& u : db.select(QStringLiteral("select o.EO_ID,s.ST_ID,s.ST_NowLevel from ExamObject o "
                                                     "inner join SysTree s on s.ST_ID=o.EO_Accept where o.EIF_ID=? "
                                                     "and o.EO_Class=0") + bare +
                                          QStringLiteral(" order by o.EO_ID"),
                                      {eifId})) {
        org::TreeNode node;
        node.id = u.id(QStringLiteral("ST_ID"));
        node.idClass = org::UnitNode;
        node.level = u.integer(QStringLiteral("ST_NowLevel"));
        HeadChoice head = TakeUnitHead(db, node);
        // A unit whose head cannot be found is evaluated by the corrector.
        if (!head.ok()) head = {people.corrector, people.correctorName, {}};
        // A unit evaluated by the top manager or the corrector is administered by the corrector;
        // every other unit is administered by the top manager.
        const bool top = head.eId == people.topManager || head.eId == people.corrector;
        saveTable(db, u.id(QStringLiteral("EO_ID")), unitChoice, head.eId, head.name,
                  top ? people.corrector : people.topManager, top ? people.correctorName : people.topManagerName, {});
        ++written;
    }

    // Employees, grouped by template and main evaluator.
    struct Target {
        qint64 eoId, eId;
        QString name;
    };
    // Keyed by (template EM_ID, main evaluator E_ID); std::map iterates keys in ascending order,
    // so groups are saved in the same order on every run.
    std::map<std::pair<qint64, qint64>, std::vector<Target>> groups;
    QHash<qint64, QString> evaluatorNames;
    for (const db::Row& e : db.select(QStringLiteral("select o.EO_ID,e.E_ID,e.E_Name,e.E_Admin,e.E_Dpt,e.E_Post "
                                                     "from ExamObject o inner join Employee e on e.E_ID=o.EO_Accept "
                                                     "where o.EIF_ID=? and o.EO_Class=1") + bare +
                                          QStringLiteral(" order by o.EO_ID"),
                                      {eifId})) {
        const qint64 eId = e.id(QStringLiteral("E_ID"));
        const auto [adminMan, adminName] = mainEvaluatorOf(db, eId, people);
        evaluatorNames.insert(adminMan, adminName);
        const qint64 em = pickTemplate(e.flag(QStringLiteral("E_Admin")), e.text(QStringLiteral("E_Dpt")),
                                       e.text(QStringLiteral("E_Post")));
        // Targets keep the query's EO_ID order inside each group, so a group's table is written
        // for its lowest EO_ID and copied to the rest.
        groups[{em, adminMan}].push_back({e.id(QStringLiteral("EO_ID")), eId, e.text(QStringLiteral("E_Name"))});
    }
    for (const auto& [key, targets] : groups) {
        std::vector<CopyTarget> copies;
        for (std::size_t i = 1; i < targets.size(); ++i) copies.push_back({targets[i].eoId, targets[i].eId, targets[i].name});
        // The first target's employee is the self evaluator; the group's key supplies template and
        // main evaluator.
        saveTable(db, targets.front().eoId, templateChoice(db, key.first), targets.front().eId, targets.front().name,
                  key.second, evaluatorNames.value(key.second), copies);
        written += static_cast<int>(targets.size());
    }

    // The final corrector of every object that has none.
    std::vector<qint64> uncorrected;
    // Checks every object of the project, not only those designed in this call, so objects left
    // without a final corrector by an earlier design or copy get one too.
    for (const db::Row& r : db.select(QStringLiteral("select EO_ID from ExamObject where EIF_ID=? and "
                                                     "(EO_AdminMan is null or EO_AdminMan=0) order by EO_ID"),
                                      {eifId}))
        uncorrected.push_back(r.id(QStringLiteral("EO_ID")));
    if (!uncorrected.empty())
        require(SetFinalCorrector(db, uncorrected, people.corrector, people.correctorName), QStringLiteral("最终修正人"));
    return written;
}

void selfEvaluate(Database& db, qint64 etId, Scorer& scorer) {
    const auto table = ReadEvalTable(db, etId);
    require(table.has_value(), QStringLiteral("自评"), TableGoneText());
    // Self scores centre three points above the object's base, capped at 100: base 90 gives 93.
    const int base = std::min(100, objectBase(scorer, table->eoId) + 3);
    SelfChanges changes;
    // One score per item, each a share of the table's nowTotal; the table must be saved before it
    // is submitted.
    for (const EvalItem& item : ReadEvalItems(db, etId))
        changes.scores.push_back({item.edId, drawScore(scorer.rng, base, table->nowTotal)});
    changes.selfIdea = pick(scorer.rng, kSelfIdeas);
    require(SaveSelf(db, etId, table->acceptMan, false, changes), QStringLiteral("自评"));
    require(SubmitSelfEvaluation(db, etId, table->acceptMan, false), QStringLiteral("自评提交"));
}

// The main evaluator is the table's adminMan; scores are saved first, then the table is audited.
void mainEvaluate(Database& db, qint64 etId, Scorer& scorer, double modify, const QString& modifyMemo) {
    const auto table = ReadEvalTable(db, etId);
    require(table.has_value(), QStringLiteral("主评"), TableGoneText());
    const int base = objectBase(scorer, table->eoId);
    MainChanges changes;
    for (const EvalItem& item : ReadEvalItems(db, etId))
        changes.scores.push_back({item.edId, drawScore(scorer.rng, base, table->nowTotal)});
    // A zero modify leaves MainChanges' own defaults for the correction and its memo.
    if (modify != 0) {
        changes.modify = modify;
        changes.modifyMemo = modifyMemo;
    }
    changes.adminIdea = pick(scorer.rng, kAdminIdeas);
    require(SaveMain(db, etId, table->adminMan, false, changes), QStringLiteral("主评"));
    require(AuditTable(db, etId, table->adminMan, false), QStringLiteral("审核"));
}

UnsyncedCommits::UnsyncedCommits(Database& db) : db_(db) {
    restore_ = db.isPostgres() ? QStringLiteral("set synchronous_commit=on")
                               : QStringLiteral("pragma synchronous=") +
                                     db.scalar(QStringLiteral("pragma synchronous")).toString();
    db.exec(db.isPostgres() ? QStringLiteral("set synchronous_commit=off") : QStringLiteral("pragma synchronous=off"));
}

// Runs when runCycle leaves, normally or by exception; a DbError is swallowed because destructors
// are noexcept and letting it escape would end the program.
UnsyncedCommits::~UnsyncedCommits() {
    try {
        db_.exec(restore_);
    } catch (const DbError&) {
        // The connection is gone; nothing is left to restore.
    }
}

// Returns every table of the project in ET_ID order, whatever its state.
std::vector<qint64> tablesOf(Database& db, qint64 eifId) {
    std::vector<qint64> ids;
    for (const db::Row& r : db.select(QStringLiteral("select t.ET_ID from ExamTable t inner join ExamObject o on "
                                                     "o.EO_ID=t.EO_ID where o.EIF_ID=? order by t.ET_ID"),
                                      {eifId}))
        ids.push_back(r.id(QStringLiteral("ET_ID")));
    return ids;
}

// The corrector is the object's adminMan; the judge text follows the veto flag, and adminEdit is
// passed as given even with a veto.
void correct(Database& db, qint64 eoId, double adminEdit, const QString& memo, bool veto, const QString& vetoMemo) {
    const auto object = ReadCorrectionObject(db, eoId);
    require(object.has_value(), QStringLiteral("最终修正"), QStringLiteral("考核对象不存在"));
    CorrectionInput input;
    input.adminEdit = adminEdit;
    input.adminEditMemo = memo;
    input.ifOneNo = veto;
    input.oneNoMemo = vetoMemo;
    input.judge = veto ? QStringLiteral("本期考核实行一票否决。") : QStringLiteral("经综合评定，同意修正后的结果。");
    require(SubmitFinalCorrection(db, eoId, object->adminMan, input), QStringLiteral("最终修正"));
}


}  // namespace zelta::setup::cycle

namespace zelta::setup::demo {

using namespace zelta::setup::cycle;
using db::Database;

namespace {

// A missing row throws with the query text in the message, naming the piece of demo data that is
// absent.
qint64 idOf(Database& db, const QString& sql, const db::Params& params = {}) {
    const QVariant v = db.scalar(sql, params);
    if (v.isNull()) throw db::DbError(QStringLiteral("演示数据缺少：%1").arg(sql));
    return v.toLongLong();
}

// The quarter is (month - 1) / 3 + 1; a begin in August gives 7 / 3 + 1 = 3.
QString quarterName(const QDate& begin) {
    return QStringLiteral("%1年第%2季度绩效考核").arg(begin.year()).arg((begin.month() - 1) / 3 + 1);
}

// The employee objects of a project ordered by staff number, for picking the few corrected.
std::vector<qint64> employeeObjects(Database& db, qint64 eifId) {
    std::vector<qint64> ids;
    for (const db::Row& r : db.select(QStringLiteral("select o.EO_ID from ExamObject o inner join Employee e on "
                                                     "e.E_ID=o.EO_Accept where o.EIF_ID=? and o.EO_Class=1 "
                                                     "and e.E_Num like 'E%' order by e.E_Num"),
                                      {eifId}))
        ids.push_back(r.id(QStringLiteral("EO_ID")));
    return ids;
}

}  // namespace

CycleSummary runCycle(Database& db) {
    // Held for the whole function, so every commit of the year runs unsynced and the setting is
    // restored when runCycle returns or throws.
    const UnsyncedCommits quick(db);
    CycleSummary out;
    DesignPeople people;
    // The administrator is the final corrector, E0001 the top manager, and E0002 the ordinary
    // employee whose table in the running project is left waiting.
    people.corrector = idOf(db, QStringLiteral("select E_ID from Employee where E_Num='admin'"));
    people.correctorName = employeeName(db, people.corrector);
    people.topManager = idOf(db, QStringLiteral("select E_ID from Employee where E_Num='E0001'"));
    people.topManagerName = employeeName(db, people.topManager);
    const qint64 ordinary = idOf(db, QStringLiteral("select E_ID from Employee where E_Num='E0002'"));

    auto model = [&](const char* name) {
        return idOf(db, QStringLiteral("select EM_ID from ExamModel where EM_Name=?"), {QString::fromUtf8(name)});
    };
    const qint64 mgr = model("部门负责人季度考核表"), sales = model("销售人员月度考核表"),
                 rd = model("软件研发人员季度考核表"), test = model("测试人员季度考核表"),
                 func = model("职能人员季度考核表");
    // Tests run in order and the first match wins: a head always gets the manager template, even
    // in the test group, and the test group is checked before the sales and development rules.
    const TemplatePicker pickTemplate = [&](bool head, const QString& dpt, const QString& post) {
        if (head) return mgr;
        if (dpt == QStringLiteral("测试组")) return test;
        if (dpt.contains(QStringLiteral("销售")) || dpt == QStringLiteral("市场营销部") ||
            post.contains(QStringLiteral("销售")))
            return sales;
        if (dpt == QStringLiteral("软件开发组") || dpt == QStringLiteral("技术研发部") ||
            dpt == QStringLiteral("产品设计组") || dpt == QStringLiteral("信息中心"))
            return rd;
        return func;
    };

    // quarter is the first day of the current quarter: month 8 gives (8 - 1) / 3 * 3 + 1 = 7, the
    // first of July; the two ended projects cover the two quarters before it.
    const QDate today = QDate::currentDate();
    const QDate quarter(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    const QDate firstBegin = quarter.addMonths(-6), secondBegin = quarter.addMonths(-3);
    // A fixed seed, so the draws repeat from run to run.
    Scorer scorer(20250101);

    // The first ended project: designed from scratch, scored, audited, three corrections.
    out.firstEnded = startNewProject(db, quarterName(firstBegin), firstBegin, secondBegin.addDays(-1));
    designTables(db, out.firstEnded, people, mgr, pickTemplate);
    const std::vector<qint64> firstTables = tablesOf(db, out.firstEnded);
    // Each table is self evaluated before its main evaluation; every seventeenth table, starting
    // at index 5, also gets a main-evaluator correction of +2.
    for (std::size_t i = 0; i < firstTables.size(); ++i) {
        selfEvaluate(db, firstTables[i], scorer);
        if (i % 17 == 5)
            mainEvaluate(db, firstTables[i], scorer, 2, QStringLiteral("承担了计划外的紧急任务，酌情加分。"));
        else
            mainEvaluate(db, firstTables[i], scorer);
    }
    {
        // Three employees picked by position in staff-number order: a bonus, a deduction and a
        // second bonus.
        const auto objects = employeeObjects(db, out.firstEnded);
        correct(db, objects.at(3), 3, QStringLiteral("牵头完成重点客户项目，给予加分。"));
        correct(db, objects.at(11), -4, QStringLiteral("出现一次较大工作失误，酌情扣分。"));
        correct(db, objects.at(20), 2, QStringLiteral("获评季度优秀员工。"));
    }
    // The first project is ended before the second is copied from it and started.
    endProject(db, out.firstEnded);

    // The second: its design copied, scored again, one veto and two corrections, then paid.
    out.secondEnded = startCopiedProject(db, out.firstEnded, quarterName(secondBegin), secondBegin,
                                         quarter.addDays(-1));
    designTables(db, out.secondEnded, people, mgr, pickTemplate);  // people who joined since
    for (const qint64 et : tablesOf(db, out.secondEnded)) {
        selfEvaluate(db, et, scorer);
        mainEvaluate(db, et, scorer);
    }
    {
        const auto objects = employeeObjects(db, out.secondEnded);
        // A veto with no score edit, then two corrections.
        correct(db, objects.at(7), 0, {}, true, QStringLiteral("违反公司信息安全制度，造成客户资料外泄。"));
        correct(db, objects.at(14), 3, QStringLiteral("主动承担跨部门协调工作，成效显著。"));
        correct(db, objects.at(25), -2, QStringLiteral("季度内迟到次数较多。"));
    }
    endProject(db, out.secondEnded);
    // The account set with the lowest EAT_ID; with none, min() yields null and idOf throws.
    const qint64 eat = idOf(db, QStringLiteral("select min(EAT_ID) from ExamAccTem"));
    const pay::GenerateOutcome paid = pay::GeneratePay(db, out.secondEnded, quarterName(secondBegin), eat);
    if (!paid.ok) throw db::DbError(QStringLiteral("生成绩效工资：%1").arg(paid.message));

    // The running project: half the tables self evaluated, a third audited, E0002's waiting.
    out.running = startCopiedProject(db, out.secondEnded, quarterName(quarter), quarter,
                                     quarter.addMonths(3).addDays(-1));
    designTables(db, out.running, people, mgr, pickTemplate);
    const std::vector<qint64> running = tablesOf(db, out.running);
    // Notes are dated up to twenty days back but never before the quarter's first day: five days
    // after that day, the date is the first day itself.
    const QString noteDay = today.addDays(-std::min<qint64>(20, quarter.daysTo(today))).toString(QStringLiteral("yyyy-MM-dd"));
    for (std::size_t i = 0; i < running.size(); ++i) {
        const auto table = ReadEvalTable(db, running[i]);
        if (!table) continue;
        const bool own = table->acceptMan == ordinary;
        // Half the tables (even index) are self evaluated; among those, index 4 mod 6 stays
        // unaudited, so two in three of them, a third of all, are audited. Tables whose self
        // evaluator is E0002 are never scored.
        if (i % 2 == 0 && !own) {
            selfEvaluate(db, running[i], scorer);
            if (i % 6 != 4) mainEvaluate(db, running[i], scorer);
        }
        // Every fifth table from index 1, and always E0002's, gets a note written by its main
        // evaluator.
        if (i % 5 == 1 || own) {
            PerNoteRow note;
            note.etId = running[i];
            note.time = noteDay;
            note.info = own ? QStringLiteral("按期完成了客户管理模块的开发，代码评审一次通过。")
                            : QStringLiteral("本月按计划推进重点工作，进展顺利。");
            const NoteOutcome saved = SavePerformanceNote(db, running[i], table->adminMan, note);
            require(saved.ok, QStringLiteral("业绩记录"), saved.message);
            // Other notes are confirmed and remarked by the employee; E0002's stays unconfirmed.
            if (!own) {
                require(ConfirmPerformanceNote(db, saved.id, table->acceptMan), QStringLiteral("确认业绩记录"));
                require(SavePerformanceNoteRemark(db, saved.id, table->acceptMan, QStringLiteral("已确认，情况属实。")),
                        QStringLiteral("业绩记录备注"));
            }
        }
    }
    return out;
}

}  // namespace zelta::setup::demo
