#pragma once

#include <QFileDevice>
#include <QString>

namespace zelta::app {

// Files the program writes for the user (exported workbooks with ID numbers, phones and pay,
// PDFs of reports, its configuration) are created readable and writable by their owner only,
// as the database is; with [Files] FollowUmask=true in ZeltaDB.ini they follow the user's
// umask instead. A file that exists already keeps its own permissions when it is replaced.
class PrivateFiles {
  public:
    // Whether new files are owner-only: the setting, read once; tests may set it.
    static bool ownerOnly();
    static void setOwnerOnly(bool ownerOnly);

    // Gives a file being written, such as a QSaveFile just opened for `path`, the permissions
    // a new file gets, when `path` does not exist yet. False when they cannot be set.
    static bool restrictNew(QFileDevice& file, const QString& path);
    // Creates `path` empty with those permissions when it does not exist yet, for writers
    // that open the file themselves (QPdfWriter, QSettings keep an existing file's
    // permissions). False (see `error`) when it cannot be created.
    static bool createIfMissing(const QString& path, QString* error = nullptr);
};

}  // namespace zelta::app
