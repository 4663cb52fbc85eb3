#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"
#include "resources/KpiLibrary.h"

namespace zelta::resources {

// One KPI line of an appraisal template.
struct TemplateItem {
    qint64 id = 0;     // EMD_ID; 0 for a line added since the last load or save
    qint64 kpiId = 0;  // EC_ID
    QString name;      // EMD_ExamContent: the KPI's name as copied
    int point = 0;     // EMD_Point: the weight
};

// What the designer's save did.
struct ItemsSaveResult {
    bool ok = false;
    int sum = 0;
    bool usable = false;
    QStringList messages;  // shown in order: the not-100 warning (if any), then the success,
                           // or the failure
    bool warnedNot100 = false;
};

// The lines of one template as the designer edits them: additions, weight edits and
// removals stay local until save() applies them all in one transaction (or cancel() drops
// them).
class TemplateItemList {
  public:
    TemplateItemList() = default;

    // Loads the lines of `emId` in their stored order; local changes are dropped.
    void load(db::Database& db, qint64 emId);
    qint64 templateId() const { return emId_; }

    const std::vector<TemplateItem>& items() const { return items_; }
    int size() const { return static_cast<int>(items_.size()); }
    bool hasPendingChanges() const { return dirty_; }
    int weightSum() const;

    // Appends the KPIs in order with weight 0, skipping any whose name equals a line's text
    // exactly (lines appended earlier in the same call count too). Returns the messages
    // "有重复指标一条：" + name, one per skipped KPI.
    QStringList addKPIs(const std::vector<Kpi>& kpis);
    void remove(int index);
    void setPoint(int index, int point);

    // Applies the local changes, stores the weight sum in EM_NowTotal and usable (EM_Flag)
    // when it is exactly 100. On failure nothing is written and the local changes are
    // dropped (the stored lines are loaded again).
    ItemsSaveResult save(db::Database& db);
    // Drops the local changes.
    void cancel();

  private:
    qint64 emId_ = 0;
    std::vector<TemplateItem> items_;
    std::vector<TemplateItem> stored_;  // as last loaded or saved
    bool dirty_ = false;
};

}  // namespace zelta::resources
