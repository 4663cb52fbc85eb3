/*
 * Shows the message in the dialog that matches its notice kind; an empty message or Notice::None
 * shows nothing.
 */
#include "org/ui/OrgUi.h"

namespace zelta::org {

void showNotice(Notice notice, const QString& message) {
    if (message.isEmpty()) return;
    switch (notice) {
        case Notice::None: return;
        case Notice::Info: app::ShowInfo(message); return;
        case Notice::Warning: app::ShowWarning(message); return;
        case Notice::Error: app::ShowError(message); return;
    }
}

}  // namespace zelta::org
