#pragma once

#include "db/Database.h"

namespace zelta::org {

// "单位信息": asks for the company name (the root node's name) and writes it when it changed.
// The main window's caption and status bar keep the old name until the next start.
void RunCompanyNameCommand(db::Database& db);

}  // namespace zelta::org
