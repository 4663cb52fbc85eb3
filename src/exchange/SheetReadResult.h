#pragma once

#include <QString>

#include "db/Outcome.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/SheetGrid.h"

namespace zelta::exchange {

// A read worksheet, or why it could not be read. `detail` is the technical cause, for tests
// and logs; the window shows message().
struct SheetReadResult {
    bool ok = false;
    QString detail;
    SheetGrid grid;

    static SheetReadResult failure(const QString& detail) { return {false, detail, {}}; }
    static SheetReadResult success(SheetGrid grid) { return {true, {}, std::move(grid)}; }

    QString message() const { return ok ? QString() : openFailedMessage(); }
    db::Outcome outcome() const {
        return ok ? db::Outcome::success() : db::Outcome::failure(message());
    }
};

}  // namespace zelta::exchange
