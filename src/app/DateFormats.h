#pragma once

#include <QDateTime>
#include <QString>

namespace zelta::app {

// The program's own date and time formats, everywhere: on screen and in every value that
// reaches the database.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");

inline QString formatDateTime(const QDateTime& t) {
    return t.toString(kDateFormat + QLatin1Char(' ') + kTimeFormat);
}

}  // namespace zelta::app
