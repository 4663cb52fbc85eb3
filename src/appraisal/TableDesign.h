#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/PathTree.h"
#include "org/StaffFilter.h"

namespace zelta::appraisal {

// The design of appraisal tables: an object's tables (ExamTable), their weighted items
// (ExamData) taken from an appraisal template, and each item's own copy of its KPI's scale
// descriptions (ExamDataConsult). The unit designer and the employee designer share all of it.

// The current project as the designers name it in their caption.
struct DesignProject {
    qint64 id = 0;
    QString name;
    QString beginTime;  // yyyy-MM-dd
    QString endTime;

    // "{name}({begin}到{end})考评表设计"
    QString caption() const;
};
// Nothing when no project is current ("系统当前无考核项目!").
std::optional<DesignProject> LoadDesignProject(db::Database& db);
QString noProjectMessage();

// One appraisal object as the designers show it (V_DptObject or V_EmpObject).
struct DesignObject {
    qint64 eoId = 0;
    int eoClass = 0;
    qint64 accept = 0;      // ST_ID of the unit or E_ID of the employee
    QString name;           // O_Name or E_Name
    QString number;         // E_Num
    QString dpt;            // E_Dpt
    QString post;           // E_Post
    int nowPower = 0;       // EO_NowPower
    bool complete = false;  // EO_BeginFlag
    qint64 adminMan = 0;    // EO_AdminMan: the final corrector
    QString adminName;
};

// The object of unit `stId` in project `eifId`; nothing when the unit has none (a unit made
// after the project started).
std::optional<DesignObject> ListUnitObject(db::Database& db, qint64 eifId, qint64 stId);
std::optional<DesignObject> readObject(db::Database& db, qint64 eoId);

// The employee objects of the project placed anywhere below a unit node or on a post node,
// in staff-number order; nothing for the root. `filter` (optional) narrows the list by name
// and staff number as the staff filter does.
std::vector<DesignObject> ListEmployeeObjects(db::Database& db, qint64 eifId,
                                              const org::TreeNode& node,
                                              const org::SqlCondition& filter = {});

// One appraisal table.
struct DesignTable {
    qint64 id = 0;         // ET_ID; 0 until first saved
    qint64 eoId = 0;       // EO_ID
    QString name;          // ET_Name
    qint64 emId = 0;       // EM_ID
    QString emName;        // ET_EMName
    double nowTotal = 0;   // ET_NowTotal: the template's full score
    int power = 0;         // ET_Power: the table weight, 1 to 100
    qint64 acceptMan = 0;  // self evaluator
    QString acceptName;
    qint64 adminMan = 0;  // main evaluator
    QString adminName;

    bool operator==(const DesignTable&) const = default;
};

// The object's tables in the order they were made.
std::vector<DesignTable> ListDesignTables(db::Database& db, qint64 eoId);
std::optional<DesignTable> OpenTable(db::Database& db, qint64 etId);
// A new table of object `eoId`, not yet stored.
DesignTable NewTable(qint64 eoId);

// One item of a table.
struct DesignItem {
    qint64 id = 0;     // ED_ID; 0 until saved
    qint64 ecId = 0;   // EC_ID: the KPI whose scale descriptions the item copies
    QString content;   // ED_ExamContent
    double point = 0;  // ED_Point: the item weight

    bool operator==(const DesignItem&) const = default;
};
std::vector<DesignItem> ListDesignItems(db::Database& db, qint64 etId);

// The items of the open table as the designer edits them: weight edits and a template's
// replacement stay local until the table is saved, or are dropped as a whole.
class DesignItemList {
  public:
    void load(db::Database& db, qint64 etId);
    void clear();

    const std::vector<DesignItem>& items() const { return items_; }
    const std::vector<DesignItem>& stored() const { return stored_; }
    int size() const { return static_cast<int>(items_.size()); }
    bool hasPendingChanges() const { return items_ != stored_; }
    double weightSum() const;
    bool weightsComplete() const;  // the sum is exactly 100

    void setPoint(int index, double point);
    void replace(std::vector<DesignItem> items);
    void cancel() { items_ = stored_; }
    // After a save: what was saved is what is stored.
    void markSaved(std::vector<DesignItem> items);

  private:
    std::vector<DesignItem> items_;
    std::vector<DesignItem> stored_;
};

// What the template picker hands over.
struct TemplateChoice {
    qint64 id = 0;
    QString name;
    double total = 0;  // EM_Total: the full score, not the weight sum
};

// Takes a template into the open table: its id, name and full score go into the table and
// its items, with their weights, replace the table's items (locally, until saved).
void ApplyTemplate(db::Database& db, DesignTable& table, DesignItemList& items,
                   const TemplateChoice& choice);

// The first check a save fails, with the field to put the focus on.
enum class SaveField { None, Name, Power, Admin, Accept, Template, Items };
struct SaveCheck {
    SaveField field = SaveField::None;
    QString message;
    bool warning = false;  // the weight total is reported as a warning, the rest as information

    bool ok() const { return field == SaveField::None; }
};
// `powerText` is the weight as typed. `needsSelfEvaluator` is false for employee tables,
// whose self evaluator is the employee himself.
SaveCheck CheckTableForSave(const DesignTable& table, const QString& powerText,
                            const DesignItemList& items, bool needsSelfEvaluator);

// Another employee who receives a copy of a table saved for several at once.
struct CopyTarget {
    qint64 eoId = 0;
    qint64 eId = 0;
    QString name;
};

// Called before each copy is written (done, total); returning false stops the save, and
// nothing of it is written.
using TableCopyProgress = std::function<bool(int done, int total)>;

struct SaveResult {
    bool ok = false;
    bool cancelled = false;
    QString message;  // "保存成功!" or "保存失败!" (with the cause)
    qint64 etId = 0;  // the saved table
};

// Stores the table and its items in one transaction: the table row inserted or updated, items
// removed (with their scale descriptions), re-weighted and added, the new items' scale
// descriptions copied from their KPIs, then one copy of the table per target (each target's
// employee as self evaluator, items and fresh scale descriptions of his own), and the weight
// total and design flag of every object touched. A failure writes nothing. A table that
// another user deleted meanwhile is not brought back; one another user saved after it was
// read (its items no longer `items.stored()`, or its row no longer `asRead` when given) is
// not written over: savedByOtherMessage().
SaveResult SaveTable(db::Database& db, DesignTable& table, DesignItemList& items,
                     const std::vector<CopyTarget>& copies = {}, const TableCopyProgress& progress = {},
                     const std::optional<DesignTable>& asRead = std::nullopt);

// Deletes a table with its items, their scale descriptions and the table's performance
// notes, and recomputes the owning object's weight total, in one transaction.
db::Outcome DeleteTable(db::Database& db, qint64 etId);

// Recomputes an object's weight total (the sum of its tables' weights) and its design flag
// (true exactly at 100) and writes both to ExamObject. Runs in the caller's transaction.
int RecalcWeightTotal(db::Database& db, qint64 eoId);

// Copies the KPI scale descriptions into the items of table `etId` that have none copied yet,
// and marks them. Runs in the caller's transaction. Returns the items marked.
int DownloadItemScales(db::Database& db, qint64 etId);

// Writes the final corrector of the objects, in one transaction.
db::Outcome SetFinalCorrector(db::Database& db, const std::vector<qint64>& eoIds, qint64 eId,
                              const QString& name);

// The quick choice of a unit's head: the head's id and name, or the message to show.
struct HeadChoice {
    qint64 eId = 0;
    QString name;
    QString message;

    bool ok() const { return eId > 0; }
};
HeadChoice TakeUnitHead(db::Database& db, const org::TreeNode& unit);
// The head of the unit that holds the employee's post.
HeadChoice TakeHeadOfEmployee(db::Database& db, qint64 eId);
QString severalEmployeesHeadMessage();  // "当前正设计多余一个员工的表,不能使用快速方式!"

// The scale descriptions of one item, as the scale editor edits them.
struct ItemScale {
    qint64 id = 0;   // EDC_ID; 0 for a new one
    QString name;    // EDC_Name
    double exp = 0;  // EDC_Exp
};
std::vector<ItemScale> ListItemScaleRows(db::Database& db, qint64 edId);
// Inserts (id 0, the new id stored back) or updates one scale description of item `edId`.
void SaveItemScale(db::Database& db, qint64 edId, ItemScale& scale);
void DeleteItemScale(db::Database& db, qint64 edcId);

// Texts shared by the designers.
QString saveSucceededMessage();    // "保存成功!"
QString saveFailedMessage();       // "保存失败!"
QString savedByOtherMessage();     // "该考核表已被他人修改，请重新打开后再设计！"
QString deleteTableQuestion();     // "确定删除当前考核表吗?"
QString saveTableFirstMessage();   // "请先保存该考核表！"

}  // namespace zelta::appraisal
