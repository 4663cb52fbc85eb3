#pragma once

#include <QString>
#include <memory>

#include "db/Database.h"

namespace zelta::app {

// What a run knows besides the database rows: the one connection, the user who logged in and
// the input method text boxes switch to. Set by the login and the main window, read by every
// window; tests set and reset them.
class Session {
  public:
    static bool hasDatabase();
    // The open connection; throws DbError when none is open.
    static db::Database& db();
    static void setDatabase(std::unique_ptr<db::Database> database);
    static void closeDatabase();

    // The user the login window accepted (-1 before and after a failed attempt).
    static qint64 loginUserId();
    static void setLoginUserId(qint64 eId);

    // Fixed by the main window when it is created, for the rest of the run.
    static qint64 currentUserId();
    static QString currentUserName();
    static int currentDataScope();  // 1 personal, 2 own organization, 3 global
    static void setCurrentUser(qint64 eId, const QString& name, int dataScope);

    // The input method of text boxes in windows opened from now on (empty: leave it alone).
    static QString imeName();
    static void setImeName(const QString& name);

    // Forgets everything and closes the connection.
    static void reset();
};

}  // namespace zelta::app
