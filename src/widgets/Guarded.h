#pragma once

#include <QString>
#include <utility>

#include "db/DbError.h"
#include "org/PathTree.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

// Shows what an operation asked to be shown, in the box its notice names.
void showNotice(org::Notice notice, const QString& message);

// Runs `body`; a database failure is shown in the error box with the engine's text instead
// of escaping the event handler. False when it failed.
template <class Body>
bool guarded(Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const db::DbError& e) {
        ShowError(e.text());
        return false;
    }
}

}  // namespace zelta::widgets
