#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"
#include "exchange/SaveOutcome.h"
#include "exchange/SheetBuilder.h"

namespace zelta::exchange {

// The sheet of one appraisal table or appraisal template: a title over all columns, a line of
// table facts (not for templates), a heading row ending in "标度查看", then one block per item:
// its values in the first columns, its scale descriptions one per row in the last column, the
// value cells merged down the block. Column 1 stays empty.

// Who exports: the two table designers, the self and main evaluation windows, and the
// template designer.
enum class TableExportKind { UnitDesign, EmployeeDesign, SelfEvaluation, MainEvaluation, Template };

struct TableExportItem {
    QStringList values;  // one per heading before "标度查看"
    QStringList scales;
};

struct TableExportContent {
    QString sheetName;
    QString title;
    QStringList facts;     // row 2; empty: the headings go on row 2
    QStringList headings;  // without the closing "标度查看"
    std::vector<TableExportItem> items;
};

// Reads what `kind` exports: for the tables `id` is ET_ID, for a template EM_ID. The unit
// design names its sheet after the unit (`unitName`); the others after the table or template.
// The employee design's appraisee is the table's self evaluator, the employee himself.
// Throws db::DbError when the rows cannot be read; an unknown id gives a sheet without items.
TableExportContent tableExportContent(db::Database& db, TableExportKind kind, qint64 id,
                                      const QString& unitName = {});

// Lays the content out; the heading row is 3, or 2 without facts.
SheetBuilder buildTableSheet(const TableExportContent& content);

// Reads, lays out and writes the workbook to `path`. A file that cannot be created reports
// "启动Excel失败:请确定本机是否安装Office系列软件！", anything else (reading included)
// "系统错误：请获取开发商技术支持！".
SaveOutcome ExportTable(db::Database& db, TableExportKind kind, qint64 id, const QString& path,
                        const QString& unitName = {});

// The default file name of an export: the sheet name made acceptable, with ".xlsx".
QString tableExportFileName(const TableExportContent& content);

}  // namespace zelta::exchange
