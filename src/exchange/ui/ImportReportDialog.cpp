/*
 * Shows an import report as a read-only table and lets the user save it as a workbook. The
 * constructor copies the report's rows, sorts them by row number and lays each one out with its
 * number first, its cells in the middle and its reason last, under the report's headings.
 * SaveClick() asks for a path and passes it to the report's own save(). showFor() builds a
 * modeless dialog that deletes itself on close.
 */
#include "exchange/ui/ImportReportDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/Prompter.h"

namespace zelta::exchange {

ImportReportDialog::ImportReportDialog(ImportReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)) {
    setWindowTitle(tr("未导入的行"));
    m_summary = new QLabel(
        tr("以下%1行没有导入或没有完整导入（空行不列出）。可以保存这份清单，改正表格后再导入。")
            .arg(m_report.size()),
        this);
    m_summary->setWordWrap(true);

    // stable_sort keeps entries that share a row number in the report's order.
    std::vector<ImportReportRow> rows = m_report.rows();
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const ImportReportRow& a, const ImportReportRow& b) { return a.row < b.row; });
    const QStringList headings = m_report.columnHeadings();
    m_table =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headings.size()), this);
    m_table->setHorizontalHeaderLabels(headings);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ImportReportRow& row = rows[static_cast<size_t>(r)];
        auto* number = new QTableWidgetItem(QString::number(row.row));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(r, 0, number);
        // Column c shows cells[c-1], since column 0 is the row number and the last column the
        // reason; with four headings, cells 0 and 1 fill columns 1 and 2. value() gives an empty
        // text for a missing cell.
        for (int c = 1; c + 1 < headings.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(row.cells.value(c - 1)));
        m_table->setItem(r, static_cast<int>(headings.size()) - 1,
                         new QTableWidgetItem(row.reason));
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(tr("保存..."), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(tr("关 闭"), QDialogButtonBox::RejectRole);
    connect(m_save, &QPushButton::clicked, this, &ImportReportDialog::SaveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(720, 420);
}

void ImportReportDialog::SaveClick() {
    const QString chosen = widgets::Prompter::current().saveFileName(
        tr("保存未导入的行"), QDir::home().filePath(tr("未导入的行") + QStringLiteral(".xlsx")),
        tr("Excel 工作簿 (*.xlsx)"));
    if (chosen.isEmpty()) return;
    // The suffix is added only when the chosen name lacks it, case ignored, so a name ending in
    // .XLSX is kept as is.
    const QString path = chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)
                             ? chosen
                             : chosen + QStringLiteral(".xlsx");
    const SaveOutcome saved = m_report.save(path);
    if (!saved.ok()) widgets::ShowError(saved.message());
}

ImportReportDialog* ImportReportDialog::showFor(QWidget* parent, const ImportReport& report) {
    // An empty report opens nothing, and the caller gets nullptr.
    if (report.isEmpty()) return nullptr;
    auto* dialog = new ImportReportDialog(report, parent);
    // The dialog deletes itself when closed, so the returned pointer must not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

}  // namespace zelta::exchange
