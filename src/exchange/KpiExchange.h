#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "exchange/ImportReport.h"
#include "exchange/SaveOutcome.h"
#include "exchange/SheetBuilder.h"
#include "exchange/SheetGrid.h"
#include "exchange/SheetReadResult.h"
#include "org/PathTree.h"
#include "resources/KpiLibrary.h"

namespace zelta::exchange {

// KPI sheets, one KPI per row from row 2: name, description, then one scale description per
// column from column 3. Export and import share the layout, so an exported sheet imports.

// The sheet of `kpis` (in the order given) with their scale descriptions, the worksheet
// named after `className`.
SheetBuilder buildKpiSheet(db::Database& db, const std::vector<resources::Kpi>& kpis,
                           const QString& className);
// Builds the sheet and writes it to `path`.
SaveOutcome ExportKPIs(db::Database& db, const std::vector<resources::Kpi>& kpis,
                       const QString& className, const QString& path);

struct KpiImportResult {
    bool ok = false;
    QString message;  // the warning or error to show; empty on success
    int imported = 0;
    bool opened = true;      // false: the file could not be read (message says why)
    bool cancelled = false;  // stopped by the user; nothing was written
    // Rows with something in them but no KPI name, which are skipped.
    ImportReport report{{QStringLiteral("指标名称"), QStringLiteral("指标描述")}};
};

// Called after each sheet row: rows done, rows in all. Returning false stops the import
// before anything is written.
using ImportProgress = std::function<bool(int done, int total)>;

// Files the KPIs of a read sheet under `node` of `tree` (ST_ID for tree A, Con_ST_ID for
// tree B), private and created by `creator` (E_ID, the user who imports them, so that a data
// scope limited to one's own KPIs shows them), each with its scale descriptions read from
// column 3 up to the first empty cell. Rows whose first column is blank are skipped. Names
// and texts are stored as read. All rows go in one transaction: a failure leaves none of
// them, and the audit row naming `source` (the file) goes in with them. The root is refused with "导入失败,无法确定指标分类A!" (or B).
KpiImportResult importKpiGrid(db::Database& db, const SheetGrid& grid, org::TreeKind tree,
                              const org::TreeNode& node, std::optional<qint64> creator,
                              const ImportProgress& progress = {}, const QString& source = {});
// Reads the workbook at `path`, telling `reading` how far it has got (a failure: "打开失败！"
// and the reason where one helps), and imports it as above.
KpiImportResult ImportKPIs(db::Database& db, const QString& path, org::TreeKind tree,
                           const org::TreeNode& node, std::optional<qint64> creator,
                           const ImportProgress& progress = {}, const ReadProgress& reading = {});

}  // namespace zelta::exchange
