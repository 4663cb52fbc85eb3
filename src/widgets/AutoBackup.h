#pragma once

#include <QString>

#include "db/Database.h"
#include "setup/Backups.h"

namespace zelta::widgets {

// Where the backups of the open database file go: the setting, else beside the file.
QString BackupFolderOf(db::Database& db);

// Before a change that is hard to take back (ending a project, generating pay, an import):
// an automatic backup of the database file, when the settings keep any and the database is a
// file. When it cannot be taken the user is told why and asked whether to go on without it.
// True: go on.
bool BackupBefore(db::Database& db, setup::backups::Trigger trigger);

// At the first start of a day: an automatic backup unless one was taken today. A failure is
// shown and the run goes on.
void DailyBackup(db::Database& db);

}  // namespace zelta::widgets
