#pragma once

#include <QString>

namespace zelta::test {

// Overwrites the start of the last page of an SQLite file with garbage: the file still opens
// and its first tables still read, but the engine's integrity check finds the damage.
// Returns false when the file cannot be written.
bool damageLastPage(const QString& path);

}  // namespace zelta::test
