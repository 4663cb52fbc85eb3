#pragma once

#include <QString>
#include <vector>

#include "db/AuditTrail.h"
#include "exchange/SaveOutcome.h"
#include "exchange/SheetBuilder.h"

namespace zelta::exchange {

// The audit trail's rows as the sheet "操作日志": a heading row, then one row per entry in the
// order given, every value as text.
SheetBuilder buildAuditSheet(const std::vector<db::audit::Row>& rows);
SaveOutcome ExportAuditLog(const std::vector<db::audit::Row>& rows, const QString& path);

}  // namespace zelta::exchange
