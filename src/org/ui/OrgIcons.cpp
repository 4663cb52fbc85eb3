#include "org/ui/OrgIcons.h"

#include <QHash>

// The icons live in a static library, so their resource must be registered by hand before
// the first use (outside any namespace, as Qt requires).
static void initOrgResources() { Q_INIT_RESOURCE(org); }

namespace zelta::org {

namespace {

QIcon cached(const QString& name) {
    static bool loaded = (initOrgResources(), true);
    (void)loaded;
    static QHash<QString, QIcon> icons;
    auto it = icons.find(name);
    if (it == icons.end()) it = icons.insert(name, QIcon(QStringLiteral(":/org/") + name));
    return *it;
}

}  // namespace

QIcon treeNodeIcon(TreeKind kind, int idClass) {
    if (idClass == RootNode) return cached(QStringLiteral("tree-root.svg"));
    if (kind != TreeKind::Org) return cached(QStringLiteral("tree-class.svg"));
    return cached(idClass == PostNode ? QStringLiteral("tree-post.svg") : QStringLiteral("tree-unit.svg"));
}

QIcon rightIcon(bool granted) {
    return cached(granted ? QStringLiteral("right-granted.svg") : QStringLiteral("right-denied.svg"));
}

QIcon calendarIcon() {
    return cached(QStringLiteral("calendar.svg"));
}

}  // namespace zelta::org
