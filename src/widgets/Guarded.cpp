/*
 * Routes an operation's notice to the matching message box; an empty message or Notice::None shows
 * nothing at all.
 */
#include "widgets/Guarded.h"

namespace zelta::widgets {

void showNotice(org::Notice notice, const QString& message) {
    if (message.isEmpty()) return;
    switch (notice) {
        case org::Notice::None:
            return;
        case org::Notice::Info:
            ShowInfo(message);
            return;
        case org::Notice::Warning:
            ShowWarning(message);
            return;
        case org::Notice::Error:
            ShowError(message);
            return;
    }
}

}  // namespace zelta::widgets
