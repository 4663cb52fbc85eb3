/*
 * Exports one evaluation table to an .xlsx file: it reads the table's content, asks for a path,
 * and saves the built sheet, reporting failures in message boxes.
 */
#include "exchange/ui/TableExportCommand.h"

#include <QDir>

#include "db/DbError.h"
#include "resources/ui/TfrmED.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::exchange {

bool ExportTableCommand(QWidget* parent, db::Database& db, TableExportKind kind, qint64 id,
                        const QString& unitName) {
    (void)parent;
    TableExportContent content;
    try {
        // The content is read before the save prompt, so a database error is reported without
        // asking for a path, and in the same wording as a failed save.
        content = tableExportContent(db, kind, id, unitName);
    } catch (const db::DbError& e) {
        widgets::ShowError(SaveOutcome::writeFailed(e.text()).message());
        return false;
    }
    const QString chosen = widgets::Prompter::current().saveFileName(
        QObject::tr("导出考核表"), QDir::home().filePath(tableExportFileName(content)),
        QObject::tr("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty()) return false;
    const QString path = chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                             ? chosen
                             : chosen + QStringLiteral(".xlsx");
    SaveOutcome out;
    {
        widgets::WaitCursor wait;
        out = buildTableSheet(content).save(path);
    }
    if (!out.ok()) {
        widgets::ShowError(out.message());
        return false;
    }
    if (!out.notice().isEmpty()) widgets::ShowWarning(out.notice());
    widgets::ShowSavedFile(path);
    return true;
}

void registerTableExportCommands() {
    resources::TfrmED::setExportHandler([](db::Database& db, qint64 emId, QWidget* parent) {
        // The template designer's id is passed as the Template table's id, with no unit name.
        ExportTableCommand(parent, db, TableExportKind::Template, emId);
    });
}

}  // namespace zelta::exchange
