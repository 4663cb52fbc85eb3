/*
 * Keeps one template's lines in two copies: items_ is what the designer edits, and stored_ holds
 * the lines as last loaded or saved. dirty_ records whether an editing call changed the working
 * copy. save() compares the two inside one transaction, deleting, inserting and updating lines,
 * then writes the weight sum and usable flag onto the ExamModel row. Only after the transaction
 * succeeds does the edited copy, with its new ids, become the stored one.
 */
#include "resources/TemplateItemList.h"

#include "db/SqlValue.h"
#include "db/Transaction.h"

namespace zelta::resources {

void TemplateItemList::load(db::Database& db, qint64 emId) {
    emId_ = emId;
    items_.clear();
    for (const db::Row& r : db.select(
             QStringLiteral("select * from ExamModelData where EM_ID=? order by EMD_ID"), {emId})) {
        TemplateItem it;
        it.id = r.id(QStringLiteral("EMD_ID"));
        it.kpiId = r.id(QStringLiteral("EC_ID"));
        it.name = r.text(QStringLiteral("EMD_ExamContent"));
        it.point = r.integer(QStringLiteral("EMD_Point"));
        items_.push_back(it);
    }
    // save() diffs against this snapshot, and cancel() restores it.
    stored_ = items_;
    dirty_ = false;
}

int TemplateItemList::weightSum() const {
    int sum = 0;
    for (const TemplateItem& it : items_) sum += it.point;
    return sum;
}

QStringList TemplateItemList::addKPIs(const std::vector<Kpi>& kpis) {
    QStringList duplicates;
    for (const Kpi& k : kpis) {
        bool duplicate = false;
        for (const TemplateItem& it : items_) {
            if (it.name == k.name) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            duplicates << QStringLiteral("有重复指标一条：") + k.name;
            continue;
        }
        // New lines get id 0 and weight 0, and the id 0 is what makes save() insert them.
        items_.push_back({0, k.id, k.name, 0});
        dirty_ = true;
    }
    return duplicates;
}

void TemplateItemList::remove(int index) {
    if (index < 0 || index >= size()) return;
    items_.erase(items_.begin() + index);
    dirty_ = true;
}

void TemplateItemList::setPoint(int index, int point) {
    // Setting the weight a line already has is ignored and does not mark the list dirty.
    if (index < 0 || index >= size() || items_[index].point == point) return;
    items_[index].point = point;
    dirty_ = true;
}

void TemplateItemList::cancel() {
    items_ = stored_;
    dirty_ = false;
}

ItemsSaveResult TemplateItemList::save(db::Database& db) {
    ItemsSaveResult result;
    result.sum = weightSum();
    // Usable means exactly 100: weights 40, 30 and 20 sum to 90, so EM_Flag is written as not
    // usable and the not-100 warning comes before the success message.
    result.usable = result.sum == 100;
    // New ids go into this copy, not into items_, so a failed transaction leaves the working list
    // without ids from rolled-back inserts.
    std::vector<TemplateItem> saved = items_;
    const db::Outcome o = db::tryInTransaction(db, QString(), [&] {
        // Lines removed locally go first; then edits and additions, in list order.
        for (const TemplateItem& old : stored_) {
            bool kept = false;
            // A stored line whose id no longer appears in the edited list was removed locally and
            // is deleted.
            for (const TemplateItem& it : items_) kept = kept || it.id == old.id;
            if (!kept)
                db.exec(QStringLiteral("delete from ExamModelData where EMD_ID=?"), {old.id});
        }
        for (TemplateItem& it : saved) {
            if (it.id == 0) {
                it.id = db.insertReturning(
                    QStringLiteral(
                        "insert into ExamModelData(EM_ID,EC_ID,EMD_ExamContent,EMD_Point) values "
                        "(?,?,?,?)"),
                    {emId_, it.kpiId, it.name, it.point}, QStringLiteral("EMD_ID"));
            } else {
                // A line not found in stored_ keeps changed true and is updated; a found line is
                // updated only when its weight differs.
                bool changed = true;
                for (const TemplateItem& old : stored_)
                    if (old.id == it.id) changed = old.point != it.point;
                if (changed)
                    db.exec(QStringLiteral("update ExamModelData set EMD_Point=? where EMD_ID=?"),
                            {it.point, it.id});
            }
        }
        // An update of no rows means the template row is gone, and the throw aborts the
        // transaction so none of the line changes remain.
        if (db.exec(QStringLiteral("update ExamModel set EM_NowTotal=?,EM_Flag=? where EM_ID=?"),
                    {result.sum, db::yesNo(result.usable), emId_}) == 0)
            throw db::DbError(QStringLiteral("模板不存在"));
    });
    if (!o) {
        // cancel() puts back the stored copy, dropping every local edit.
        cancel();
        result.messages << QStringLiteral("保存失败！");
        return result;
    }
    items_ = saved;
    stored_ = saved;
    dirty_ = false;
    result.ok = true;
    if (!result.usable) {
        result.warnedNot100 = true;
        result.messages << QStringLiteral("×注意：当前模板权重和不等于100，该表不能用于考核！");
    }
    result.messages << QStringLiteral("保存成功！");
    return result;
}

}  // namespace zelta::resources
