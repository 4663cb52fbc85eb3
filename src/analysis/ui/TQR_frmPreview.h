#pragma once

#include <QMainWindow>
#include <QPrinter>

#include "analysis/ui/ReportDocument.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace zelta::analysis {

// "报表 预览/打印": the one preview of printed reports. Shows a report page by page at a
// chosen zoom, prints it through the system's print dialog and saves it as PDF.
class TQR_frmPreview : public QMainWindow {
    Q_OBJECT

  public:
    enum class Zoom { WholePage, Actual, PageWidth };

    // Shows `report` in the preview, making the window on first use (not modal).
    static TQR_frmPreview* preview(const ReportData& report);
    // The open preview, or nullptr.
    static TQR_frmPreview* instance();
    ~TQR_frmPreview() override;

    int page() const { return page_; }  // 1-based
    int pageCount() const { return pageCount_; }
    Zoom zoom() const { return zoom_; }
    double scale() const { return scale_; }  // 1.0 is 100 %
    const ReportData& report() const { return report_; }
    QPrinter& printer() { return printer_; }
    QLabel* panel(int i) const { return panels_[i]; }
    QLabel* pageArea() const { return pageView_; }
    QProgressBar* progress() const { return progress_; }

    void firstPage();     // SpeedButton4
    void previousPage();  // SpeedButton5
    void nextPage();      // SpeedButton6
    void lastPage();      // SpeedButton7
    void setZoom(Zoom zoom);
    // Prints onto the printer as it is set up; a failure shows "打印错误". True when printed.
    bool printReport();
    // Writes the report as PDF; a failure shows an error. True when written.
    bool savePdf(const QString& path);

  protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    explicit TQR_frmPreview(QWidget* parent = nullptr);
    void setReport(const ReportData& report);
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint);
    void showPage(int page);
    void render();
    void printClicked();
    void setupClicked();
    void savePdfClicked();

    ReportData report_;
    QPrinter printer_{QPrinter::HighResolution};
    int page_ = 1;
    int pageCount_ = 0;
    Zoom zoom_ = Zoom::Actual;
    double scale_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;  // QRPreview1
    QProgressBar* progress_ = nullptr;
    QLabel* panels_[4] = {};
};

}  // namespace zelta::analysis
