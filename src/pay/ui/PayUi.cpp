/*
 * Helpers shared by the pay windows: the list icon, one alternating-row style for list and tree
 * widgets, and filling a list with the account sets.
 */
#include "pay/ui/PayUi.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include "pay/AccountSets.h"
#include "widgets/Guarded.h"
#include "widgets/Resources.h"

namespace zelta::pay {

namespace {

const char kAlternate[] =
    "alternate-background-color: rgb(238, 250, 255); background-color: white;";

}  // namespace

QIcon payIcon() {
    // Resources are initialized before the icon is looked up by its resource path.
    widgets::initResources();
    return QIcon(QStringLiteral(":/icons/pay.svg"));
}

void stylePayList(QListWidget* list) {
    list->setAlternatingRowColors(true);
    list->setStyleSheet(QString::fromLatin1(kAlternate));
}

void stylePayList(QTreeWidget* list) {
    list->setAlternatingRowColors(true);
    list->setStyleSheet(QString::fromLatin1(kAlternate));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setStretchLastSection(true);
}

void fillAccountSetList(QListWidget* list, db::Database& db) {
    std::vector<AccountSet> sets;
    widgets::guarded([&] { sets = ListAccountSets(db); });
    // Signals stay blocked while the list is cleared, refilled and deselected, so connected slots
    // see none of it.
    const QSignalBlocker block(list);
    list->clear();
    for (const AccountSet& s : sets) {
        auto* item = new QListWidgetItem(payIcon(), s.name, list);
        item->setData(Qt::UserRole, s.id);
    }
    list->setCurrentRow(-1);
}

}  // namespace zelta::pay
