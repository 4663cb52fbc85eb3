#include "widgets/Icons.h"

#include <QHash>

// The icons live in a static library, so their resource must be registered by hand before
// the first use (outside any namespace, as Qt requires).
static void initWidgetResources() {
    Q_INIT_RESOURCE(widgets);
}

namespace zelta::widgets {

namespace {

QIcon cached(const QString& name) {
    static bool loaded = (initWidgetResources(), true);
    (void)loaded;
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end()) it = icons.insert(name, QIcon(QStringLiteral(":/widgets/") + name));
    return *it;
}

}  // namespace

QIcon treeNodeIcon(org::TreeKind kind, int idClass) {
    if (idClass == org::RootNode) return cached(QStringLiteral("tree-root.svg"));
    if (kind != org::TreeKind::Org) return cached(QStringLiteral("tree-class.svg"));
    return cached(idClass == org::PostNode ? QStringLiteral("tree-post.svg")
                                           : QStringLiteral("tree-unit.svg"));
}

QIcon rightIcon(bool granted) {
    return cached(granted ? QStringLiteral("right-granted.svg")
                          : QStringLiteral("right-denied.svg"));
}

QIcon calendarIcon() {
    return cached(QStringLiteral("calendar.svg"));
}

}  // namespace zelta::widgets
