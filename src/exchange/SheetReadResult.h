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
    // A part may also unpack to no more than 64 MB or a hundred times what it takes in the
    // file, whichever is more: real sheets pack five to thirty times, a crafted part a
    // thousand, and unpacking and scanning what it holds costs time even when it is empty.
    static constexpr qint64 kPartSizeBase = 64ll * 1024 * 1024;
    static constexpr qint64 kMaxPackingRatio = 100;
    // The unpacked limit of a part that takes `packedBytes` in the file.
    static qint64 partSizeLimit(qint64 packedBytes);
    static constexpr int kMaxCellText = 32'767;                   // characters in one cell
    // Inside an .xlsx part, measured on the packed XML as it is unpacked: a run of text or
    // white space, or one tag with its attributes, comment or declaration, in bytes (a cell's
    // text escaped character by character stays well below it)...
    static constexpr qint64 kMaxXmlRun = 1024 * 1024;
    // ...and the elements of one part, which cost time however empty they are: a full sheet
    // of cells with formulas stays below the first figure (parsing that many takes about a
    // second). A part may also hold no more than a million elements plus four for each byte
    // it takes in the file: real parts pack one or two elements into a byte, a crafted part
    // hundreds, so that a small file cannot cost seconds.
    static constexpr qint64 kMaxXmlElements = 8'000'000;
    static constexpr qint64 kXmlElementsBase = 1'000'000;
    static constexpr qint64 kXmlElementsPerPackedByte = 4;
    // The element limit of a part that takes `packedBytes` in the file.
    static qint64 xmlElementLimit(qint64 packedBytes);

    static QString tooManyCellsMessage();
    static QString tooMuchTextMessage();
    static QString fileTooLargeMessage();
    static QString partTooLargeMessage(qint64 limit = kMaxPartSize);
    static QString cellTextTooLongMessage();
    static QString xmlRunTooLongMessage();
    static QString tooManyElementsMessage(qint64 limit);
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

// A failure naming the limit when a text of `length` characters is more than one cell holds
// (`where`, such as the cell's name, goes into the detail); nullopt when it fits.
std::optional<SheetReadResult> cellTextOverLimit(qsizetype length, const QString& where);

// Checks a grid against the limits after a cell was added: a failure naming the limit, or
// nullopt while the grid is within them.
std::optional<SheetReadResult> sheetOverLimits(const SheetGrid& grid);

}  // namespace zelta::exchange
