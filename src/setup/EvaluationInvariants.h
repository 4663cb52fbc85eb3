#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

// The rules the scoring keeps: every score inside its table's scale, every item's points the
// rounded product of weight and score, an audited table's main sum its items' points and its
// final score that plus the correction, and a finished object's self and main scores the
// weighted scores of its audited tables. One line per violation appended to `out`.
void checkEvaluation(db::Database& db, QStringList& out);

}  // namespace zelta::setup::invariants
