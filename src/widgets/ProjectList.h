#pragma once

#include <QList>

#include "db/Database.h"

class QTreeWidget;

namespace zelta::widgets {

// The list of finished appraisal projects that the statistics and pay windows tick projects
// in: columns name, begin, end, id; every item with a check box.
enum ProjectListColumn {
    ProjectColName,
    ProjectColBegin,
    ProjectColEnd,
    ProjectColId,
    ProjectColumnCount
};

void FillProjectList(QTreeWidget* list, db::Database& db);
void CheckAllItems(QTreeWidget* list);
void UncheckAllItems(QTreeWidget* list);
QList<qint64> CheckedProjectIds(const QTreeWidget* list);

}  // namespace zelta::widgets
