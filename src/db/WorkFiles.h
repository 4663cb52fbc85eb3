#pragma once

#include <QString>
#include <QStringList>

namespace zelta::db {

// A file that takes long to make (a database being built, a backup being copied or checked)
// is made under a hidden name beside its place and renamed there only once it is whole:
// ".NAME.KIND-PID", named after the process making it, so that two runs never share one.
QString workFileBeside(const QString& target, const QString& kind);

// Removes from `folder` the work files of the given kinds (and the engine's "-journal"
// beside each) whose process is gone: a run killed before it finished leaves its work file
// behind, which no later run would reuse unless it happened to get the same process id.
// Only the files of this user are touched, and only those whose process no longer exists,
// so a file still being made, by whoever, is left alone. Returns how many were removed.
int RemoveWorkFilesOfEndedRuns(const QString& folder, const QStringList& kinds);

}  // namespace zelta::db
