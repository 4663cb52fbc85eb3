/*
 * Lays the audit trail out through SheetBuilder: row 1 holds the seven headings in bold, and each
 * entry fills the next row in the same column order. Columns are fitted to their text before the
 * builder is returned. ExportAuditLog builds the sheet, saves it, and passes the save outcome
 * back.
 */
#include "exchange/AuditExport.h"

#include <QStringList>

namespace zelta::exchange {

SheetBuilder buildAuditSheet(const std::vector<db::audit::Row>& rows) {
    SheetBuilder sheet;
    sheet.setSheetName(QStringLiteral("操作日志"));
    const QStringList headings = {QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"),
                                  QStringLiteral("对象"), QStringLiteral("原值"), QStringLiteral("新值"),
                                  QStringLiteral("说明")};
    for (int c = 0; c < headings.size(); ++c) sheet.setText(1, c + 1, headings.at(c));
    sheet.setBold(CellRange(1, 1, 1, int(headings.size())), true);
    int r = 2;
    for (const auto& row : rows) {
        // This order must match the headings; kindText gives the display text of the stored kind.
        const QStringList values = {row.time,     row.userName, db::audit::kindText(row.kind), row.object,
                                    row.oldValue, row.newValue, row.memo};
        for (int c = 0; c < values.size(); ++c) sheet.setText(r, c + 1, values.at(c));
        ++r;
    }
    sheet.fitColumns();
    return sheet;
}

SaveOutcome ExportAuditLog(const std::vector<db::audit::Row>& rows, const QString& path) {
    return buildAuditSheet(rows).save(path);
}

}  // namespace zelta::exchange
