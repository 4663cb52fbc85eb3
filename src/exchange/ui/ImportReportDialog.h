#pragma once

#include <QDialog>

#include "exchange/ImportReport.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelta::exchange {

// "未导入的行": the rows of an imported sheet that did not go in whole, with the reason for
// each, in the sheet's order. "保存..." writes the list as a workbook, so the sheet can be
// mended and imported again.
class ImportReportDialog : public QDialog {
    Q_OBJECT
  public:
    ImportReportDialog(ImportReport report, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* saveButton() const { return m_save; }

    // Opens the list beside `parent`, without waiting for it to close; nothing when `report`
    // is empty. The list closes with its parent.
    static ImportReportDialog* showFor(QWidget* parent, const ImportReport& report);

  public slots:
    void SaveClick();

  private:
    ImportReport m_report;
    QLabel* m_summary;
    QTableWidget* m_table;
    QPushButton* m_save;
};

}  // namespace zelta::exchange
