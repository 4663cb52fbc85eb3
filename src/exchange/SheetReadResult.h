#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "db/Outcome.h"
#include "exchange/ExchangeMessages.h"
#include "exchange/SheetGrid.h"

namespace zelta::exchange {

// What reading one sheet may cost. A workbook from outside may be crafted to need far more
// memory or time than its size suggests; past these limits reading stops with a message that
// names the limit.
struct SheetLimits {
    static constexpr int kMaxCells = 1'000'000;                   // cells holding a value
    static constexpr qint64 kMaxCharacters = 32ll * 1024 * 1024;  // text of all cells
    static constexpr qint64 kMaxFileSize = 128ll * 1024 * 1024;   // .xls, .csv, .txt
    static constexpr qint64 kMaxPartSize = 512ll * 1024 * 1024;   // a part of an .xlsx, unpacked

    static QString tooManyCellsMessage();
    static QString tooMuchTextMessage();
    static QString fileTooLargeMessage();
    static QString partTooLargeMessage();
};

// Called while a file is read: work done and work in all (in the reader's own units, such as
// kilobytes). Returning false stops the reading.
using ReadProgress = std::function<bool(int done, int total)>;

// A read worksheet, or why it could not be read. `detail` is the technical cause, for tests
// and logs; `reason` what the user is told besides "打开失败！" (a limit, the line of a
// broken text file), empty when there is nothing more useful to say. The window shows
// message().
struct SheetReadResult {
    bool ok = false;
    QString detail;
    SheetGrid grid;
    QString reason;
    bool cancelled = false;  // stopped through the progress callback

    static SheetReadResult failure(const QString& detail, const QString& reason = {}) {
        return {false, detail, {}, reason, false};
    }
    static SheetReadResult stopped() { return {false, QStringLiteral("stopped"), {}, {}, true}; }
    static SheetReadResult success(SheetGrid grid) {
        return {true, {}, std::move(grid), {}, false};
    }

    QString message() const {
        if (ok) return {};
        return reason.isEmpty() ? openFailedMessage()
                                : openFailedMessage() + QLatin1Char('\n') + reason;
    }
    db::Outcome outcome() const {
        return ok ? db::Outcome::success() : db::Outcome::failure(message());
    }
};

// Reads the whole file at `path` into `bytes` when it is within SheetLimits::kMaxFileSize:
// nullopt then, else the failure to return.
std::optional<SheetReadResult> readWholeFile(const QString& path, QByteArray& bytes);

// Checks a grid against the limits after a cell was added: a failure naming the limit, or
// nullopt while the grid is within them.
std::optional<SheetReadResult> sheetOverLimits(const SheetGrid& grid);

}  // namespace zelta::exchange
