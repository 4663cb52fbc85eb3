#include "widgets/Resources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerZeltaResources() {
    Q_INIT_RESOURCE(resources);
}

namespace zelta::widgets {

void initResources() {
    static std::once_flag once;
    std::call_once(once, registerZeltaResources);
}

}  // namespace zelta::widgets
