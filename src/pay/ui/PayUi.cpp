#include "pay/ui/PayUi.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include "app/ui/Resources.h"

namespace zelta::pay {

namespace {

const char kAlternate[] = "alternate-background-color: rgb(238, 250, 255); background-color: white;";

}  // namespace

QIcon payIcon() {
    app::initResources();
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

}  // namespace zelta::pay
