/*
 * Writes KPIs to a sheet and reads such a sheet back into the KPI tables. buildKpiSheet lays out a
 * heading row, then one row per KPI with its scale descriptions from ContentConsult; ExportKPIs
 * saves that sheet. ImportKPIs reads a file with SheetReader and hands the grid to importKpiGrid.
 * importKpiGrid inserts each named row and its scales in one transaction, records an audit row,
 * and lists skipped or partly read rows in the result's report.
 */
#include "exchange/KpiExchange.h"

#include <QFileInfo>

#include "db/AuditTrail.h"
#include "db/Transaction.h"
#include "exchange/SheetReader.h"

namespace zelta::exchange {

namespace {

QString noClassMessage(org::TreeKind tree) {
    return tree == org::TreeKind::KpiClassB ? QStringLiteral("导入失败,无法确定指标分类B!")
                                            : QStringLiteral("导入失败,无法确定指标分类A!");
}

}  // namespace

SheetBuilder buildKpiSheet(db::Database& db, const std::vector<resources::Kpi>& kpis,
                           const QString& className) {
    SheetBuilder sheet;
    sheet.setSheetName(SheetBuilder::fitSheetName(className));
    const QStringList headings = {QStringLiteral("指标名称"), QStringLiteral("指标描述"),
                                  QStringLiteral("评分描述(1)"), QStringLiteral("评分描述(2)"),
                                  QStringLiteral("评分描述(...)")};
    for (int c = 0; c < headings.size(); ++c) sheet.setText(1, c + 1, headings[c]);
    // Prepared once and run for each KPI; ordering by CCo_ID keeps the scale descriptions in the
    // order they were stored, one per column from column 3.
    auto scales = db.prepare(
        QStringLiteral("select CCo_Name from ContentConsult where EC_ID=? order by CCo_ID"));
    int row = 2;
    for (const resources::Kpi& k : kpis) {
        // Text cells throughout: a name such as "001" must come back as written.
        sheet.setText(row, 1, k.name);
        sheet.setText(row, 2, k.memo);
        int column = 3;
        for (const db::Row& s : scales.fetchAll({k.id}))
            sheet.setText(row, column++, s.text(QStringLiteral("CCo_Name")));
        ++row;
    }
    return sheet;
}

SaveOutcome ExportKPIs(db::Database& db, const std::vector<resources::Kpi>& kpis,
                       const QString& className, const QString& path) {
    return buildKpiSheet(db, kpis, className).save(path);
}

KpiImportResult importKpiGrid(db::Database& db, const SheetGrid& grid, org::TreeKind tree,
                              const org::TreeNode& node, std::optional<qint64> creator,
                              const ImportProgress& progress, const QString& source) {
    KpiImportResult result;
    if (node.isRoot()) {
        result.message = noClassMessage(tree);
        return result;
    }
    const QString insertKpi =
        tree == org::TreeKind::KpiClassB
            ? QStringLiteral(
                  "insert into ExamContent(Con_ST_ID,EC_Name,EC_Memo,E_ID) values (?,?,?,?)")
            : QStringLiteral(
                  "insert into ExamContent(ST_ID,EC_Name,EC_Memo,E_ID) values (?,?,?,?)");
    // Without a creator, E_ID is stored as a null value.
    const QVariant creatorValue = creator ? QVariant(*creator) : QVariant();
    bool stopped = false;
    const int n = grid.rowCount();
    try {
        db::inTransaction(db, [&] {
            auto addKpi = db.prepare(insertKpi + QStringLiteral(" returning EC_ID"));
            auto addScale = db.prepare(
                QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name) values (?,?)"));
            for (int r = 2; r <= n; ++r) {
                // progress gets the sheet row less the heading, and the row count. A false return
                // throws, and the catch below turns that into a cancelled result with no message.
                if (progress && !progress(r - 1, n)) {
                    stopped = true;
                    throw db::DbError(QStringLiteral("stopped"));
                }
                // Cells whose formulas' saved results could not be read stay empty; the
                // report names them.
                QStringList unread;
                for (int c = 1; c <= grid.columnCount(); ++c) {
                    if (!grid.isUnreadable(r, c)) continue;
                    unread << (c == 1   ? QStringLiteral("指标名称")
                               : c == 2 ? QStringLiteral("指标描述")
                                        : QStringLiteral("第%1列").arg(c));
                }
                // Rows without a name are never inserted. A row with an unreadable name, or with a
                // description or first scale but no name, goes to the report; a wholly blank row
                // is passed over silently.
                if (grid.cell(r, 1).trimmed().isEmpty()) {
                    if (grid.isUnreadable(r, 1))
                        result.report.add(r, {QString(), grid.cell(r, 2).trimmed()},
                                          unreadableFormulaNote(unread));
                    else if (!grid.cell(r, 2).trimmed().isEmpty() ||
                             !grid.cell(r, 3).trimmed().isEmpty())
                        result.report.add(r, {QString(), grid.cell(r, 2).trimmed()},
                                          QStringLiteral("缺少指标名称"));
                    continue;
                }
                // Name and description are stored untrimmed, as read; only the report uses trimmed
                // text.
                const qint64 id = addKpi.executeReturningId(
                    {node.id, grid.cell(r, 1), grid.cell(r, 2), creatorValue});
                // Scales run from column 3 to the first cell that is blank and readable.
                // Unreadable cells are skipped without ending the run, so a, unreadable, b, blank
                // gives the scales a and b.
                for (int c = 3; !grid.cell(r, c).trimmed().isEmpty() || grid.isUnreadable(r, c);
                     ++c) {
                    if (!grid.isUnreadable(r, c)) addScale.execute({id, grid.cell(r, c)});
                }
                ++result.imported;
                if (!unread.isEmpty())
                    result.report.add(
                        r, {grid.cell(r, 1).trimmed(), grid.cell(r, 2).trimmed()},
                        QStringLiteral("已导入；%1，已留空").arg(unreadableFormulaNote(unread)));
            }
            // The audit row is written only when at least one KPI went in, and it counts the
            // sheet's rows less the heading, 0 for an empty grid.
            if (result.imported > 0)
                db::audit::record(db, {db::audit::Kind::KpisImported, node.id, source, {},
                                       QStringLiteral("导入%1个指标").arg(result.imported),
                                       QStringLiteral("指标分类：%1；表中共%2行").arg(node.text).arg(std::max(0, n - 1))});
        });
    } catch (const db::DbError& e) {
        // A fresh result is returned, so the count and report built before the failure are
        // dropped.
        KpiImportResult failed;
        failed.cancelled = stopped;
        if (!stopped) failed.message = QStringLiteral("导入失败：") + e.text();
        return failed;
    }
    // A final call with done equal to total tells the caller the import finished.
    if (progress) progress(n, n);
    result.ok = true;
    return result;
}

KpiImportResult ImportKPIs(db::Database& db, const QString& path, org::TreeKind tree,
                           const org::TreeNode& node, std::optional<qint64> creator,
                           const ImportProgress& progress, const ReadProgress& reading) {
    KpiImportResult result;
    // The root is refused before the file is read.
    if (node.isRoot()) {
        result.message = noClassMessage(tree);
        return result;
    }
    const SheetReadResult read = SheetReader::read(path, reading);
    if (read.cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!read.ok) {
        result.opened = false;
        result.message = read.message();
        return result;
    }
    // Only the file name, not the full path, goes to the audit row as the source.
    return importKpiGrid(db, read.grid, tree, node, creator, progress, QFileInfo(path).fileName());
}

}  // namespace zelta::exchange
