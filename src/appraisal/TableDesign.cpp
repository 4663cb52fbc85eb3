/*
 * This file supports designing appraisal tables for the current project: reading objects, tables
 * and items, editing items in memory, and saving them. DesignItemList keeps the edited items
 * beside the stored ones, and SaveTable compares the two to delete, insert or repoint items.
 * SaveTable locks the objects it touches in id order and refuses a table changed since it was
 * read. It then writes the table and its items, downloads the items' scale descriptions, copies
 * the table to other employees, and recalculates the object's weight total. RecalcWeightTotal
 * keeps EO_NowPower and EO_BeginFlag in line with the tables' powers after saves, copies and
 * deletes.
 */
#include "appraisal/TableDesign.h"

#include <algorithm>
#include <cmath>

#include "appraisal/CurrentProject.h"
#include "appraisal/MainEvaluation.h"
#include "db/SqlValue.h"
#include "db/AuditTrail.h"
#include "db/Transaction.h"
#include "org/OrgPeople.h"

namespace zelta::appraisal {

namespace {

// Thrown inside the save transaction when the progress callback stops it.
struct SaveStopped {};
// Thrown inside the save transaction when another user saved the table after it was read.
struct SavedByOther {};

// `unit` chooses which view's columns are read: unit rows carry O_Name, employee rows carry the
// name, number, department and post. `complete` mirrors EO_BeginFlag, which RecalcWeightTotal sets
// when the weights reach 100.
DesignObject objectFromRow(const db::Row& r, bool unit) {
    DesignObject o;
    o.eoId = r.id(QStringLiteral("EO_ID"));
    o.eoClass = r.integer(QStringLiteral("EO_Class"));
    o.accept = r.id(QStringLiteral("EO_Accept"));
    o.nowPower = r.integer(QStringLiteral("EO_NowPower"));
    o.complete = r.flag(QStringLiteral("EO_BeginFlag"));
    o.adminMan = r.id(QStringLiteral("EO_AdminMan"));
    o.adminName = r.text(QStringLiteral("EO_AdminName"));
    if (unit) {
        o.name = r.text(QStringLiteral("O_Name"));
    } else {
        o.name = r.text(QStringLiteral("E_Name"));
        o.number = r.text(QStringLiteral("E_Num"));
        o.dpt = r.text(QStringLiteral("E_Dpt"));
        o.post = r.text(QStringLiteral("E_Post"));
    }
    return o;
}

DesignTable tableFromRow(const db::Row& r) {
    DesignTable t;
    t.id = r.id(QStringLiteral("ET_ID"));
    t.eoId = r.id(QStringLiteral("EO_ID"));
    t.name = r.text(QStringLiteral("ET_Name"));
    t.emId = r.id(QStringLiteral("EM_ID"));
    t.emName = r.text(QStringLiteral("ET_EMName"));
    t.nowTotal = r.number(QStringLiteral("ET_NowTotal"));
    t.power = r.integer(QStringLiteral("ET_Power"));
    t.acceptMan = r.id(QStringLiteral("ET_AcceptMan"));
    t.acceptName = r.text(QStringLiteral("ET_AcceptName"));
    t.adminMan = r.id(QStringLiteral("ET_AdminMan"));
    t.adminName = r.text(QStringLiteral("ET_AdminName"));
    return t;
}

// The tolerance lets sums of fractional weights count as 100. For example, 33.3+33.3+33.4 may not
// add to exactly 100.0 in floating point.
bool isHundred(double sum) {
    return std::fabs(sum - 100.0) < 1e-6;
}

QString powerRangeMessage() {
    return QStringLiteral("该表所占权重应在 1 到 100 之间!");
}

// Locks an object row until the transaction ends (PostgreSQL; SQLite's writer holds the file).
void lockObject(db::Database& db, qint64 eoId) {
    // The rows are discarded; only the row lock matters.
    db.select(QStringLiteral("select EO_ID from ExamObject where EO_ID=?") + db.forUpdate(),
              {eoId});
}

// Deletes items with their scale descriptions.
void deleteItem(db::Database& db, qint64 edId) {
    db.exec(QStringLiteral("delete from ExamDataConsult where ED_ID=?"), {edId});
    db.exec(QStringLiteral("delete from ExamData where ED_ID=?"), {edId});
}

// Stores the table row and its items; returns the table id.
qint64 writeTable(db::Database& db, DesignTable& table, std::vector<DesignItem>& items,
                  const std::vector<DesignItem>& stored) {
    // The shared values are in column order. The insert puts the object id before them, and the
    // update puts the table id after them.
    const db::Params values = {table.name,       table.emId,     table.emName,
                               table.nowTotal,   table.power,    table.acceptMan,
                               table.acceptName, table.adminMan, table.adminName};
    if (table.id == 0) {
        db::Params p = values;
        p.prepend(table.eoId);
        // The new id is written back into `table`, and the item inserts below rely on it.
        table.id = db.insertReturning(
            QStringLiteral("insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_NowTotal,"
                           "ET_Power,ET_AcceptMan,ET_AcceptName,ET_AdminMan,ET_AdminName) "
                           "values (?,?,?,?,?,?,?,?,?,?)"),
            p, QStringLiteral("ET_ID"));
    } else {
        // The table must still be there: a table another user deleted is not written back.
        if (!db.selectOne(
                QStringLiteral("select ET_ID from ExamTable where ET_ID=?") + db.forUpdate(),
                {table.id}))
            throw db::DbError(QStringLiteral("该考核表已被删除"));
        db::Params p = values;
        p << table.id;
        db.exec(QStringLiteral("update ExamTable set ET_Name=?,EM_ID=?,ET_EMName=?,ET_NowTotal=?,"
                               "ET_Power=?,ET_AcceptMan=?,ET_AcceptName=?,ET_AdminMan=?,"
                               "ET_AdminName=? where ET_ID=?"),
                p);
    }
    // A stored item whose id no edited item carries was removed in the window, so it is deleted
    // with its scales. New items have id 0 and never match.
    for (const DesignItem& old : stored) {
        bool kept = false;
        for (const DesignItem& it : items) kept = kept || (it.id != 0 && it.id == old.id);
        if (!kept) deleteItem(db, old.id);
    }
    // The insert statement is prepared only when the first new item appears, then reused for the
    // rest.
    std::optional<db::Statement> insert;
    for (DesignItem& it : items) {
        if (it.id == 0) {
            if (!insert)
                insert = db.prepare(
                    QStringLiteral("insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,"
                                   "ED_DownEDC) values (?,?,?,?,0) returning ED_ID"));
            // The new id goes back into the item. ED_DownEDC 0 marks it for DownloadItemScales.
            it.id = insert->executeReturningId({table.id, it.ecId, it.content, it.point});
            continue;
        }
        // Only the point is compared and written. An item whose id is not among the stored ones
        // counts as changed. For example, a stored 20 edited to 25 is updated, while 20 kept at 20
        // is not.
        bool changed = true;
        for (const DesignItem& old : stored)
            if (old.id == it.id) changed = old.point != it.point;
        if (changed)
            db.exec(QStringLiteral("update ExamData set ED_Point=? where ED_ID=? and ET_ID=?"),
                    {it.point, it.id, table.id});
    }
    return table.id;
}

// One copy of the saved table for another employee, with its items and fresh scale
// descriptions; the employee is the copy's self evaluator.
void copyTable(db::Database& db, const DesignTable& table, const CopyTarget& target) {
    // The copy's self evaluator is the target employee; name, template, power and main evaluator
    // come from the saved table.
    const qint64 copyId = db.insertReturning(
        QStringLiteral("insert into ExamTable(EO_ID,ET_Name,EM_ID,ET_EMName,ET_NowTotal,ET_Power,"
                       "ET_AcceptMan,ET_AcceptName,ET_AdminMan,ET_AdminName) "
                       "values (?,?,?,?,?,?,?,?,?,?)"),
        {target.eoId, table.name, table.emId, table.emName, table.nowTotal, table.power, target.eId,
         target.name, table.adminMan, table.adminName},
        QStringLiteral("ET_ID"));
    // Items are copied in ED_ID order with ED_DownEDC 0, so the next call gives each one fresh
    // scale descriptions.
    db.exec(QStringLiteral("insert into ExamData(ET_ID,EC_ID,ED_ExamContent,ED_Point,ED_DownEDC) "
                           "select ?,EC_ID,ED_ExamContent,ED_Point,0 from ExamData where ET_ID=? "
                           "order by ED_ID"),
            {copyId, table.id});
    DownloadItemScales(db, copyId);
    // Each target object gets its own weight total recomputed, since it gained a table.
    RecalcWeightTotal(db, target.eoId);
}

}  // namespace

// For example, name "A", begin "X", end "Y" gives "A(X到Y)考评表设计".
QString DesignProject::caption() const {
    return name + QStringLiteral("(") + beginTime + QStringLiteral("到") + endTime +
           QStringLiteral(")考评表设计");
}

// With no current project there is nothing to design. If the flow row cannot be read, the dates
// stay empty.
std::optional<DesignProject> LoadDesignProject(db::Database& db) {
    const auto current = LoadCurrentProject(db);
    if (!current) return std::nullopt;
    const auto row = db.selectOne(
        QStringLiteral("select EIF_BeginTime,EIF_EndTime from ExamItemFlow where EIF_ID=?"),
        {current->id});
    DesignProject p;
    p.id = current->id;
    p.name = current->name;
    if (row) {
        p.beginTime = row->text(QStringLiteral("EIF_BeginTime"));
        p.endTime = row->text(QStringLiteral("EIF_EndTime"));
    }
    return p;
}

QString savedByOtherMessage() {
    return QStringLiteral("该考核表已被他人修改，请重新打开后再设计！");
}

QString noProjectMessage() {
    return QStringLiteral("系统当前无考核项目!");
}

// Only the first unit object for that ST_ID, by EO_ID, is returned.
std::optional<DesignObject> ListUnitObject(db::Database& db, qint64 eifId, qint64 stId) {
    const auto row = db.selectOne(
        QStringLiteral("select * from V_DptObject where EIF_ID=? and ST_ID=? order by EO_ID"),
        {eifId, stId});
    if (!row) return std::nullopt;
    return objectFromRow(*row, true);
}

// The unit view is tried before the employee view; the view that matched decides which fields are
// read.
std::optional<DesignObject> readObject(db::Database& db, qint64 eoId) {
    if (auto r = db.selectOne(QStringLiteral("select * from V_DptObject where EO_ID=?"), {eoId}))
        return objectFromRow(*r, true);
    if (auto r = db.selectOne(QStringLiteral("select * from V_EmpObject where EO_ID=?"), {eoId}))
        return objectFromRow(*r, false);
    return std::nullopt;
}

std::vector<DesignObject> ListEmployeeObjects(db::Database& db, qint64 eifId,
                                              const org::TreeNode& node,
                                              const org::SqlCondition& filter) {
    // A post node filters on ES_Post. A unit node with level 1 to kMaxUnitLevel filters on that
    // level's column, so level 2 gives ES_2. Any other node returns an empty list, and the column
    // name never comes from user text.
    QString column;
    if (node.idClass == org::PostNode)
        column = QStringLiteral("ES_Post");
    else if (node.idClass == org::UnitNode && node.level >= 1 && node.level <= org::kMaxUnitLevel)
        column = QStringLiteral("ES_%1").arg(node.level);
    else
        return {};
    QString sql = QStringLiteral(
                      "select * from V_EmpObject where EIF_ID=? and E_ID in "
                      "(select E_ID from EmpSys where %1=?)")
                      .arg(column);
    db::Params params = {eifId, node.id};
    // The filter's SQL is appended after the two fixed conditions, and its parameters follow eifId
    // and node.id in the same order.
    if (!filter.empty()) {
        sql += QStringLiteral(" and ") + filter.sql;
        params += filter.params;
    }
    sql += QStringLiteral(" order by E_Num,E_ID");
    std::vector<DesignObject> out;
    for (const db::Row& r : db.select(sql, params)) out.push_back(objectFromRow(r, false));
    return out;
}

std::vector<DesignTable> ListDesignTables(db::Database& db, qint64 eoId) {
    std::vector<DesignTable> out;
    for (const db::Row& r :
         db.select(QStringLiteral("select * from ExamTable where EO_ID=? order by ET_ID"), {eoId}))
        out.push_back(tableFromRow(r));
    return out;
}

std::optional<DesignTable> OpenTable(db::Database& db, qint64 etId) {
    const auto r = db.selectOne(QStringLiteral("select * from ExamTable where ET_ID=?"), {etId});
    if (!r) return std::nullopt;
    return tableFromRow(*r);
}

DesignTable NewTable(qint64 eoId) {
    DesignTable t;
    t.eoId = eoId;
    return t;
}

std::vector<DesignItem> ListDesignItems(db::Database& db, qint64 etId) {
    std::vector<DesignItem> out;
    // Id 0 is an unsaved table, so no query is run.
    if (etId == 0) return out;
    for (const db::Row& r :
         db.select(QStringLiteral("select ED_ID,EC_ID,ED_ExamContent,ED_Point from ExamData where "
                                  "ET_ID=? order by ED_ID"),
                   {etId}))
        out.push_back({r.id(QStringLiteral("ED_ID")), r.id(QStringLiteral("EC_ID")),
                       r.text(QStringLiteral("ED_ExamContent")),
                       r.number(QStringLiteral("ED_Point"))});
    return out;
}

// `stored_` is the snapshot as read; `items_` is the working copy the window edits.
void DesignItemList::load(db::Database& db, qint64 etId) {
    stored_ = ListDesignItems(db, etId);
    items_ = stored_;
}

void DesignItemList::clear() {
    items_.clear();
    stored_.clear();
}

double DesignItemList::weightSum() const {
    double sum = 0;
    for (const DesignItem& it : items_) sum += it.point;
    return sum;
}

bool DesignItemList::weightsComplete() const {
    return isHundred(weightSum());
}

// An index outside the list is ignored.
void DesignItemList::setPoint(int index, double point) {
    if (index < 0 || index >= size()) return;
    items_[static_cast<size_t>(index)].point = point;
}

// Only the working copy changes. `stored_` stays as read, so the next save still deletes the items
// this replaced.
void DesignItemList::replace(std::vector<DesignItem> items) {
    items_ = std::move(items);
}

// After a save, both lists become the saved items with their new ids.
void DesignItemList::markSaved(std::vector<DesignItem> items) {
    items_ = std::move(items);
    stored_ = items_;
}

// Template items enter with id 0, so the save inserts all of them and deletes every stored item
// they replaced. The table takes the template's id, name and total score.
void ApplyTemplate(db::Database& db, DesignTable& table, DesignItemList& items,
                   const TemplateChoice& choice) {
    std::vector<DesignItem> taken;
    for (const db::Row& r :
         db.select(QStringLiteral("select EC_ID,EMD_ExamContent,EMD_Point from ExamModelData where "
                                  "EM_ID=? order by EMD_ID"),
                   {choice.id}))
        taken.push_back({0, r.id(QStringLiteral("EC_ID")),
                         r.text(QStringLiteral("EMD_ExamContent")),
                         r.number(QStringLiteral("EMD_Point"))});
    table.emId = choice.id;
    table.emName = choice.name;
    table.nowTotal = choice.total;
    items.replace(std::move(taken));
}

// The checks run in order and the first failure names its field. Power "" or "0" asks for a
// weight. "abc" also gets that message, because toInt gives 0. "150" or "-5" gets the range
// message. The item-weight refusal is the only one built with true.
SaveCheck CheckTableForSave(const DesignTable& table, const QString& powerText,
                            const DesignItemList& items, bool needsSelfEvaluator) {
    if (table.name.trimmed().isEmpty())
        return {SaveField::Name, QStringLiteral("表名称不能为空!"), false};
    const QString power = powerText.trimmed();
    bool number = false;
    const int value = power.toInt(&number);
    if (power.isEmpty() || value == 0)
        return {SaveField::Power, QStringLiteral("请指定当前表的权重值!"), false};
    if (!number || value < 0 || value > 100) return {SaveField::Power, powerRangeMessage(), false};
    if (table.adminName.isEmpty())
        return {SaveField::Admin, QStringLiteral("请指定该表的考核者!"), false};
    if (needsSelfEvaluator && table.acceptName.isEmpty())
        return {SaveField::Accept, QStringLiteral("请指定该表的被考核者!"), false};
    if (table.emName.isEmpty())
        return {SaveField::Template, QStringLiteral("请指定该表所使用的模板!"), false};
    if (!items.weightsComplete())
        return {SaveField::Items, QStringLiteral("保存失败！指标权重和不等于 100 "), true};
    return {};
}

SaveResult SaveTable(db::Database& db, DesignTable& table, DesignItemList& items,
                     const std::vector<CopyTarget>& copies, const TableCopyProgress& progress,
                     const std::optional<DesignTable>& asRead) {
    SaveResult result;
    // An out-of-range power is refused before any transaction is opened.
    if (table.power < 1 || table.power > 100) {
        result.message = powerRangeMessage();
        return result;
    }
    std::vector<CopyTarget> targets;
    // A copy aimed at the table's own object is dropped.
    for (const CopyTarget& c : copies)
        if (c.eoId != table.eoId) targets.push_back(c);
    const int total = static_cast<int>(targets.size());
    // Returning false from the first progress call cancels before anything is written.
    if (progress && total > 0 && !progress(0, total)) {
        result.cancelled = true;
        return result;
    }

    // Every object the save touches is locked first, in id order: the evaluators lock an
    // object before its tables, so a save that took a table first could deadlock with them.
    std::vector<qint64> objects{table.eoId};
    for (const CopyTarget& c : targets) objects.push_back(c.eoId);
    // Sorting and removing duplicates lock each object once, in ascending order. For example,
    // objects {7,3,7} are locked as 3 then 7.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());

    DesignTable saved;
    std::vector<DesignItem> savedItems;
    try {
        db::inRetryingTransaction(db, [&] {
            // The working copies are reset at the start of every attempt, since a retried
            // transaction runs the lambda again. The caller's table and items are touched only
            // after success.
            saved = table;
            savedItems = items.items();
            for (const qint64 eoId : objects) lockObject(db, eoId);
            if (saved.id != 0) {
                // Written over only as it was read: another designer's save in between would
                // otherwise be lost without a word.
                const auto row = db.selectOne(
                    QStringLiteral("select * from ExamTable where ET_ID=?") + db.forUpdate(),
                    {saved.id});
                if (!row) throw db::DbError(QStringLiteral("该考核表已被删除"));
                // Both the whole table row (against asRead, when given) and the stored items must
                // match what the window read. Any difference refuses the save before anything is
                // written.
                if ((asRead && !(tableFromRow(*row) == *asRead)) ||
                    ListDesignItems(db, saved.id) != items.stored())
                    throw SavedByOther{};
            }
            writeTable(db, saved, savedItems, items.stored());
            // This gives scale descriptions to the items just inserted.
            DownloadItemScales(db, saved.id);
            for (int i = 0; i < total; ++i) {
                // Progress is asked before each copy. A stop is thrown out of the transaction and
                // reported as cancelled, not as a failure.
                if (progress && !progress(i, total)) throw SaveStopped{};
                copyTable(db, saved, targets[static_cast<size_t>(i)]);
            }
            // The table's own object is recalculated last, after its table was written.
            RecalcWeightTotal(db, saved.eoId);
        });
    } catch (const SaveStopped&) {
        result.cancelled = true;
        return result;
    } catch (const SavedByOther&) {
        // Both refusals keep "保存失败!" on the first line, with the reason below it.
        result.message = saveFailedMessage() + QLatin1Char('\n') + savedByOtherMessage();
        return result;
    } catch (const db::DbError& e) {
        result.message = saveFailedMessage() + QLatin1Char('\n') + e.text();
        return result;
    }
    // The final progress call, showing all copies done, comes only after success.
    if (progress && total > 0) progress(total, total);
    table = saved;
    items.markSaved(std::move(savedItems));
    result.ok = true;
    result.etId = saved.id;
    result.message = saveSucceededMessage();
    return result;
}

db::Outcome DeleteTable(db::Database& db, qint64 etId) {
    try {
        db::inRetryingTransaction(db, [&] {
            // The object first, then the table, in the evaluators' order. A table never
            // changes its object, so the object can be read before the locks.
            const QVariant eoId =
                db.scalar(QStringLiteral("select EO_ID from ExamTable where ET_ID=?"), {etId});
            // A null object id means the table row is gone, and that is reported like a deleted
            // table.
            if (!eoId.isNull()) lockObject(db, eoId.toLongLong());
            if (eoId.isNull() ||
                !db.selectOne(QStringLiteral("select ET_ID from ExamTable where ET_ID=?") +
                                  db.forUpdate(),
                              {etId}))
                throw db::DbError(QStringLiteral("该考核表已被删除"));
            const auto t = db.selectOne(QStringLiteral("select ET_Name,ET_AcceptName,ET_AdminName,ET_Power,"
                                                       "(select count(*) from ExamData d where d.ET_ID=ExamTable.ET_ID) "
                                                       "as Items from ExamTable where ET_ID=?"),
                                        {etId});
            // The audit entry is written before the deletions, while the table's names, power and
            // item count can still be read.
            db::audit::record(db, {db::audit::Kind::TableDeleted, etId, t->text(QStringLiteral("ET_Name")),
                                   QStringLiteral("自评人：%1；主评人：%2；权重：%3；项目数：%4")
                                       .arg(t->text(QStringLiteral("ET_AcceptName")),
                                            t->text(QStringLiteral("ET_AdminName")),
                                            t->text(QStringLiteral("ET_Power")),
                                            t->text(QStringLiteral("Items"))),
                                   {}, QStringLiteral("考核对象 EO_ID=%1").arg(eoId.toLongLong())});
            // Children are removed before parents: scale descriptions, notes, items, then the
            // table.
            db.exec(QStringLiteral("delete from ExamDataConsult where ED_ID in "
                               "(select ED_ID from ExamData where ET_ID=?)"),
                {etId});
            db.exec(QStringLiteral("delete from PerNote where ET_ID=?"), {etId});
            db.exec(QStringLiteral("delete from ExamData where ET_ID=?"), {etId});
            db.exec(QStringLiteral("delete from ExamTable where ET_ID=?"), {etId});
            // The object's weight total and begin flag drop to reflect the removed table's power.
            RecalcWeightTotal(db, eoId.toLongLong());
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(QStringLiteral("删除失败!\n") + e.text());
    }
    return db::Outcome::success();
}

// A missing sum becomes 0 through coalesce. EO_BeginFlag is set only at exactly 100, so tables of
// 60 and 40 set it and 60 alone clears it. The object's scores are then refreshed, and the total
// is returned.
int RecalcWeightTotal(db::Database& db, qint64 eoId) {
    // The object row is locked first, so two saves on tables of one object add up in turn.
    lockObject(db, eoId);
    const int total =
        db.scalar(QStringLiteral("select coalesce(sum(ET_Power),0) from ExamTable where EO_ID=?"),
                  {eoId})
            .toInt();
    db.exec(QStringLiteral("update ExamObject set EO_NowPower=?,EO_BeginFlag=? where EO_ID=?"),
            {total, db::yesNo(total == 100), eoId});
    RefreshObjectScores(db, eoId);
    return total;
}

// The insert must run before the marking update. Each item with ED_DownEDC 0 gets its KPI's
// descriptions once, then is marked -1 so a later call skips it. The update's exec result is
// returned.
int DownloadItemScales(db::Database& db, qint64 etId) {
    // Each new item gets its KPI's descriptions in their own order, items in theirs.
    db.exec(QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) "
                           "select d.ED_ID,c.CCo_Name,c.CCo_Exp from ExamData d "
                           "inner join ContentConsult c on c.EC_ID=d.EC_ID "
                           "where d.ET_ID=? and d.ED_DownEDC=0 order by d.ED_ID,c.CCo_ID"),
            {etId});
    return db.exec(
        QStringLiteral("update ExamData set ED_DownEDC=-1 where ET_ID=? and ED_DownEDC=0"), {etId});
}

db::Outcome SetFinalCorrector(db::Database& db, const std::vector<qint64>& eoIds, qint64 eId,
                              const QString& name) {
    // All objects are updated in one transaction. Any failure returns "保存失败!" followed by the
    // error.
    return db::tryInTransaction(db, saveFailedMessage() + QLatin1Char('\n'), [&] {
        for (qint64 eoId : eoIds)
            db.exec(QStringLiteral("update ExamObject set EO_AdminMan=?,EO_AdminName=? where "
                                   "EO_ID=?"),
                    {eId, name, eoId});
    });
}

namespace {

// A message from the lookup takes precedence, then "no head", then "several heads". Only a single
// head is looked up by name in the directory.
HeadChoice headChoice(db::Database& db, qint64 head, const QString& message) {
    HeadChoice c;
    if (!message.isEmpty()) {
        c.message = message;
    } else if (head == org::kNoHead) {
        c.message = QStringLiteral("当前机构没有指定负责人,不能快速选择!");
    } else if (head == org::kSeveralHeads) {
        c.message = QStringLiteral("当前机构有多个负责人,不能快速确定!");
    } else {
        c.eId = head;
        c.name = db.scalar(QStringLiteral("select E_Name from V_EmpDirectory where E_ID=?"), {head})
                     .toString();
    }
    return c;
}

}  // namespace

HeadChoice TakeUnitHead(db::Database& db, const org::TreeNode& unit) {
    // A node that is not a unit is answered as having no head.
    if (unit.idClass != org::UnitNode) return headChoice(db, org::kNoHead, {});
    return headChoice(db, org::FindUnitHead(db, unit.id, unit.level), {});
}

HeadChoice TakeHeadOfEmployee(db::Database& db, qint64 eId) {
    const org::HeadLookup h = org::FindHeadOfEmployee(db, eId);
    return headChoice(db, h.head, h.message);
}

QString severalEmployeesHeadMessage() {
    return QStringLiteral("当前正设计多余一个员工的表,不能使用快速方式!");
}

std::vector<ItemScale> ListItemScaleRows(db::Database& db, qint64 edId) {
    std::vector<ItemScale> out;
    for (const db::Row& r :
         db.select(QStringLiteral("select EDC_ID,EDC_Name,EDC_Exp from "
                                  "ExamDataConsult where ED_ID=? order by EDC_ID"),
                   {edId}))
        out.push_back({r.id(QStringLiteral("EDC_ID")), r.text(QStringLiteral("EDC_Name")),
                       r.number(QStringLiteral("EDC_Exp"))});
    return out;
}

// Id 0 inserts a new description and writes its id back. Otherwise only the name is updated, and
// the ED_ID condition ties the update to its item.
void SaveItemScale(db::Database& db, qint64 edId, ItemScale& scale) {
    if (scale.id == 0) {
        scale.id = db.insertReturning(
            QStringLiteral("insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (?,?,?)"),
            {edId, scale.name, scale.exp}, QStringLiteral("EDC_ID"));
    } else {
        db.exec(QStringLiteral("update ExamDataConsult set EDC_Name=? where EDC_ID=? and ED_ID=?"),
                {scale.name, scale.id, edId});
    }
}

void DeleteItemScale(db::Database& db, qint64 edcId) {
    db.exec(QStringLiteral("delete from ExamDataConsult where EDC_ID=?"), {edcId});
}

QString saveSucceededMessage() {
    return QStringLiteral("保存成功!");
}
QString saveFailedMessage() {
    return QStringLiteral("保存失败!");
}
QString deleteTableQuestion() {
    return QStringLiteral("确定删除当前考核表吗?");
}
QString saveTableFirstMessage() {
    return QStringLiteral("请先保存该考核表！");
}
}  // namespace zelta::appraisal
