/*
 * Fills a flat, checkable list of finished projects from the database and reads the ticked ones
 * back. The project id is kept as the text of the id column, so CheckedProjectIds parses it back
 * from there.
 */
#include "widgets/ProjectList.h"

#include <QIcon>
#include <QObject>
#include <QTreeWidget>

#include "app/Lookups.h"
#include "widgets/Resources.h"

namespace zelta::widgets {

namespace {

// Covers top-level items only, which is every item, since the list is built flat.
void setAllChecks(QTreeWidget* list, Qt::CheckState state) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(ProjectColName, state);
}

}  // namespace

void FillProjectList(QTreeWidget* list, db::Database& db) {
    initResources();
    // Clearing first means a second fill replaces the rows instead of appending duplicates.
    list->clear();
    list->setColumnCount(ProjectColumnCount);
    list->setHeaderLabels({QObject::tr("考核项目"), QObject::tr("开始时间"),
                           QObject::tr("结束时间"), QObject::tr("编号")});
    list->setRootIsDecorated(false);
    const QIcon icon(QStringLiteral(":/icons/flow.svg"));
    // Each row starts unchecked, so a fresh fill always drops earlier ticks.
    for (const app::ProjectListRow& p : app::ListFinishedProjects(db)) {
        auto* item =
            new QTreeWidgetItem(list, {p.name, p.beginTime, p.endTime, QString::number(p.eifId)});
        item->setIcon(ProjectColName, icon);
        item->setCheckState(ProjectColName, Qt::Unchecked);
    }
}

void CheckAllItems(QTreeWidget* list) {
    setAllChecks(list, Qt::Checked);
}
void UncheckAllItems(QTreeWidget* list) {
    setAllChecks(list, Qt::Unchecked);
}

QList<qint64> CheckedProjectIds(const QTreeWidget* list) {
    QList<qint64> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->checkState(ProjectColName) == Qt::Checked)
            ids << item->text(ProjectColId).toLongLong();
    }
    return ids;
}

}  // namespace zelta::widgets
