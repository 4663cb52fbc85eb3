#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "exchange/SheetReadResult.h"

namespace zelta::exchange {

// Tab- or comma-separated text (.txt, .csv, .tsv) as a sheet. Fields keep their text as
// written (a staff number 0012 stays 0012); double quotes enclose fields holding the
// separator, quotes ("") or line breaks.
class DelimitedTextReader {
  public:
    static SheetReadResult read(const QString& path);

    // The text of `bytes`: UTF-8 or UTF-16 by byte-order mark, else UTF-8 when the bytes are
    // valid UTF-8, else GB18030 (the Chinese Windows code page and its superset).
    // nullopt for bytes that are not text.
    static std::optional<QString> decode(const QByteArray& bytes);
    // Tab when the first line holds a tab outside quotes, else comma.
    static QChar detectSeparator(const QString& text);
    // The sheet of `text`; a failure naming the line when a quoted field is never closed,
    // or when the text passes the limits of SheetLimits.
    static SheetReadResult parse(const QString& text, QChar separator);
};

}  // namespace zelta::exchange
