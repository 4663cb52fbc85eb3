#pragma once

#include <QString>

namespace zelta::app {

// ZeltaDB.ini: in $ZELTA_CONFIG_DIR when set, else in the user's configuration folder.
// [DBPath] PathStr  the database file
// [IME]    Name     the input method text boxes switch to
// [DB]     Server   a PostgreSQL connection text ("host=... port=... dbname=..."); when set,
//                   the program works on that server instead of the file, connecting as the
//                   role of the user who logs in (a text naming a user= is a database whose
//                   logins are not roles yet: that user, with the password below)
// [DB]     Password the file's database password (env ZELTA_DB_PASSWORD wins); never shown
// [Web]    ServiceRole  the server role through which the browser pages reach a server whose
//                   logins are roles (one pool of connections acting for each request's
//                   user); empty: each user's requests connect as his own role
// [Web]    ServicePassword  that role's password (env ZELTA_WEB_PASSWORD wins); never shown
// [Backup] Keep     how many automatic backups of the database file are kept (default 10;
//                   0 takes none)
// [Backup] Folder   where the backups go (default: "<file>.backups" beside the file)
// [Files]  FollowUmask  true: exported workbooks, PDFs and this file are created with the
//                   user's umask; default: readable and writable by their owner only
class AppConfig {
public:
    static QString filePath();

    static QString databasePath();                 // empty when not set
    static void setDatabasePath(const QString& path);
    static QString defaultDatabasePath();          // <program folder>/DBTest.MDB; installed: the user's data folder
    static QString imeName();
    static void setImeName(const QString& name);
    static QString serverConnInfo();               // empty: use the file
    static QString databasePassword();
    static QString webServiceRole();
    static QString webServicePassword();
    static int backupKeep();
    static QString backupFolder();                 // empty: the default beside the file
    static bool filesFollowUmask();                // [Files] FollowUmask

    static const QString kDefaultDatabasePassword;
};

}  // namespace zelta::app
