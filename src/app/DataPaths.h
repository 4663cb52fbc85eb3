#pragma once

#include <QString>

namespace zelta::app {

// Where the program finds the files it ships beside itself (help pages, pictures).
// Run from the build tree they lie in the program's own folder; installed, the program is
// <prefix>/bin/zelta and they lie in <prefix>/share/zelta.
class DataPaths {
public:
    // True when the program runs from an installed layout: nothing shipped beside it, the
    // shared data folder next to its bin folder.
    static bool runsInstalled();
    // The folder that holds help/ and pictures/.
    static QString shippedDataDir();
    // A file below that folder, e.g. "help/index.html".
    static QString shippedFile(const QString& relative);
    // The user's own data folder for the program ($XDG_DATA_HOME/zelta), created on demand.
    static QString userDataDir();
};

}  // namespace zelta::app
