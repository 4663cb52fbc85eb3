#pragma once

#include <QString>

#include "db/Database.h"
#include "exchange/TableExport.h"

class QWidget;

namespace zelta::exchange {

// The "导 出" of the designers, the evaluation windows and the template designer: asks where
// to save (default: the sheet's name in the home folder), writes the sheet and opens it with
// the desktop's program for it when there is one. Reports a failure in the error box. True
// when a file was written.
bool ExportTableCommand(QWidget* parent, db::Database& db, TableExportKind kind, qint64 id,
                        const QString& unitName = {});

// Gives the template designer its export button. Called once at start-up.
void registerTableExportCommands();

}  // namespace zelta::exchange
