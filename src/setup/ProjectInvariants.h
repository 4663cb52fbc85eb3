#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

// The rules of appraisal projects: at most one current project; every object of the current
// project points at an existing unit or employee of its class; no project holds two objects
// for the same appraisee and class. Objects of finished projects may outlive the people and
// units they appraised (the staff register keeps that history), so only the current project
// is held to the first rule.
void checkProjects(db::Database& db, QStringList& out);

}  // namespace zelta::setup::invariants
