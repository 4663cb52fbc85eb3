#pragma once

#include <QString>
#include <optional>

#include "db/Database.h"

namespace zelta::appraisal {

// The project being appraised now (EIF_NowFlag=1, not deleted). The self, main and final
// correction windows, the table designers and the progress monitor all work on it.
struct CurrentProject {
    qint64 id = 0;  // EIF_ID
    QString name;   // EIF_Name
};

// The current project, or nothing when no project runs. Should the data ever hold two, the
// one with the lowest id is taken, so every window agrees on the same one.
std::optional<CurrentProject> LoadCurrentProject(db::Database& db);

}  // namespace zelta::appraisal
