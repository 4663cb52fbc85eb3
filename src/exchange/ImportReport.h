#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/SaveOutcome.h"

namespace zelta::exchange {

// The rows of an imported sheet that did not go in as they were, each with the reason: the
// user can look at them after an import and save them to mend the sheet.
struct ImportReportRow {
    int row = 0;        // the sheet's row number
    QStringList cells;  // what names the row (staff number and name, or the KPI's name)
    QString reason;
};

// The reason given for cells whose formulas' saved results could not be read ("性别的公式结果
// 无法读取"), named by their headings.
QString unreadableFormulaNote(const QStringList& headings);

class ImportReport {
  public:
    // `headings` name the identifying cells of each row.
    explicit ImportReport(QStringList headings = {}) : m_headings(std::move(headings)) {}

    void add(int row, QStringList cells, QString reason);
    void append(const ImportReport& other);
    bool isEmpty() const { return m_rows.empty(); }
    int size() const { return static_cast<int>(m_rows.size()); }
    const std::vector<ImportReportRow>& rows() const { return m_rows; }
    // "行号", the identifying headings, "原因".
    QStringList columnHeadings() const;

    // The list as a workbook of one sheet "未导入的行", in the order of the sheet's rows.
    SaveOutcome save(const QString& path) const;

  private:
    QStringList m_headings;
    std::vector<ImportReportRow> m_rows;
};

}  // namespace zelta::exchange
