#pragma once

#include <QSqlTableModel>

namespace zelta::app {

// Whether a grid edited as a whole (a model in manual-submit mode) holds edits that were
// neither saved nor cancelled.
inline bool HasPendingChanges(const QSqlTableModel& model) {
    return model.isDirty();
}

}  // namespace zelta::app
