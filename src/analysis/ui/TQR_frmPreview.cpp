/*
 * Keeps a single preview window for ReportData: preview() creates it once and reuses it, and the
 * destructor clears the shared pointer when the window closes and deletes itself. Every change of
 * page, zoom or window size ends in render(), which paints the current page into an image sized
 * from an A4 page at the screen's DPI and puts it in a label inside a scroll area. Printing goes
 * through the QPrinter kept for the window's life, so page setup and print dialog choices carry
 * over between prints; PDF saving goes through the report itself. Status tips from children are
 * routed into the third status bar panel.
 */
#include "analysis/ui/TQR_frmPreview.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/PrivateFiles.h"
#include "widgets/Prompter.h"

namespace zelta::analysis {

namespace {

// The open preview, shared by instance() and preview(); reset only by the destructor.
TQR_frmPreview* g_preview = nullptr;

// The page on screen is always A4 portrait in millimetres, whatever the printer is set to.
constexpr double kPageWmm = 210, kPageHmm = 297;

}  // namespace

TQR_frmPreview* TQR_frmPreview::instance() {
    return g_preview;
}

TQR_frmPreview* TQR_frmPreview::preview(const ReportData& report) {
    // Made without a parent, so it is a top-level window that WA_DeleteOnClose deletes when
    // closed.
    if (!g_preview) g_preview = new TQR_frmPreview;
    g_preview->setReport(report);
    // Raising and activating bring an already open preview forward when another report is shown in
    // it.
    g_preview->show();
    g_preview->raise();
    g_preview->activateWindow();
    return g_preview;
}

TQR_frmPreview::TQR_frmPreview(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TQR_frmPreview"));
    setWindowTitle(tr("报表 预览/打印"));
    printer_.setPageSize(QPageSize(QPageSize::A4));
    printer_.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode puts the painter's origin at the paper corner rather than at the printable
    // area.
    printer_.setFullPage(true);

    auto* bar = addToolBar(tr("报表"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // An exclusive group, so exactly one zoom button is checked at a time.
    auto* zooms = new QButtonGroup(this);
    QToolButton* whole =
        addButton(QStringLiteral("SpeedButton2"), tr("整页"), tr("按整页面显示报表"));
    QToolButton* actual =
        addButton(QStringLiteral("SpeedButton1"), tr("100％"), tr("按100%页面显示报表"));
    QToolButton* width =
        addButton(QStringLiteral("SpeedButton3"), tr("页宽"), tr("按页面宽度显示报表"));
    for (QToolButton* b : {whole, actual, width}) {
        b->setCheckable(true);
        zooms->addButton(b);
        bar->addWidget(b);
    }
    // Matches zoom_'s initial Actual.
    actual->setChecked(true);
    connect(whole, &QToolButton::clicked, this, [this] { setZoom(Zoom::WholePage); });
    connect(actual, &QToolButton::clicked, this, [this] { setZoom(Zoom::Actual); });
    connect(width, &QToolButton::clicked, this, [this] { setZoom(Zoom::PageWidth); });
    bar->addSeparator();
    struct Nav {
        const char* name;
        QStyle::StandardPixmap icon;
        QString hint;
        void (TQR_frmPreview::*go)();
        QKeySequence key;
    };
    // Each entry wires a button and a shortcut to the same member: Ctrl+Home and Ctrl+End jump to
    // the ends, PageUp and PageDown turn one page.
    const Nav navs[] = {
        {"SpeedButton4", QStyle::SP_MediaSkipBackward, tr("移动到报表的首页"),
         &TQR_frmPreview::firstPage, Qt::CTRL | Qt::Key_Home},
        {"SpeedButton5", QStyle::SP_MediaSeekBackward, tr("向前翻页"),
         &TQR_frmPreview::previousPage, Qt::Key_PageUp},
        {"SpeedButton6", QStyle::SP_MediaSeekForward, tr("向后翻页"), &TQR_frmPreview::nextPage,
         Qt::Key_PageDown},
        {"SpeedButton7", QStyle::SP_MediaSkipForward, tr("移动到报表的末页"),
         &TQR_frmPreview::lastPage, Qt::CTRL | Qt::Key_End},
    };
    for (const Nav& n : navs) {
        // No text: these buttons show only their icon, and the hint serves as tooltip and status
        // tip.
        QToolButton* b = addButton(QString::fromLatin1(n.name), QString(), n.hint);
        b->setIcon(style()->standardIcon(n.icon));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, n.go);
        connect(new QShortcut(n.key, this), &QShortcut::activated, this, n.go);
    }
    bar->addSeparator();
    QToolButton* setup = addButton(QStringLiteral("SpeedButton10"), tr("设置"), tr("对打印机设置"));
    QToolButton* print = addButton(QStringLiteral("SpeedButton11"), tr("打印"), tr("开始打印报表"));
    QToolButton* pdf =
        addButton(QStringLiteral("SavePdfButton"), tr("存为PDF"), tr("将报表保存为PDF文件"));
    QToolButton* close =
        addButton(QStringLiteral("SpeedButton12"), tr("关闭"), tr("关闭当前的预览界面"));
    for (QToolButton* b : {setup, print, pdf, close}) bar->addWidget(b);
    print->setShortcut(QKeySequence::Print);
    // Escape closes the window, which also deletes it.
    close->setShortcut(Qt::Key_Escape);
    connect(setup, &QToolButton::clicked, this, &TQR_frmPreview::setupClicked);
    connect(print, &QToolButton::clicked, this, &TQR_frmPreview::printClicked);
    connect(pdf, &QToolButton::clicked, this, &TQR_frmPreview::savePdfClicked);
    connect(close, &QToolButton::clicked, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(central);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignCenter);
    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("QRPreview1"));
    pageView_->setStatusTip(tr("报表预览界面"));
    scroll_->setWidget(pageView_);
    scroll_->setStatusTip(pageView_->statusTip());
    progress_ = new QProgressBar(central);
    progress_->setRange(0, 100);
    progress_->setMaximumHeight(6);
    progress_->setTextVisible(false);
    layout->addWidget(scroll_, 1);
    layout->addWidget(progress_);
    setCentralWidget(central);

    // Panel 0 holds the page count, 1 the current page, 2 the status tips (stretched to take spare
    // room), 3 a fixed caption.
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(this);
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    panels_[1]->setText(tr("当前：第 1 页"));
    panels_[3]->setText(tr("栎 川 报 表 系 统  V 3.0"));
    resize(900, 760);
}

TQR_frmPreview::~TQR_frmPreview() {
    // Clears the shared pointer only when it points at this window.
    if (g_preview == this) g_preview = nullptr;
}

QToolButton* TQR_frmPreview::addButton(const QString& name, const QString& text,
                                       const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    // Hovering sends this tip as a StatusTip event, which event() writes into panels_[2].
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void TQR_frmPreview::setReport(const ReportData& report) {
    progress_->setValue(0);
    report_ = report;
    pageCount_ = report_.pageCount();
    progress_->setValue(100);
    panels_[0]->setText(tr("共 %1 页").arg(pageCount_));
    // A new report always opens at its first page.
    showPage(1);
}

void TQR_frmPreview::showPage(int page) {
    // With zero pages the upper bound is raised to 1, so the clamp's range stays valid and page_
    // becomes 1.
    page_ = std::clamp(page, 1, std::max(pageCount_, 1));
    panels_[1]->setText(tr("当前：第 %1 页").arg(page_));
    render();
}

void TQR_frmPreview::firstPage() {
    showPage(1);
}
void TQR_frmPreview::previousPage() {
    // At the first or last page nothing happens, so no re-render.
    if (page_ > 1) showPage(page_ - 1);
}
void TQR_frmPreview::nextPage() {
    if (page_ < pageCount_) showPage(page_ + 1);
}
void TQR_frmPreview::lastPage() {
    // With zero pages this goes to page 1 through showPage's clamp.
    showPage(pageCount_);
}

void TQR_frmPreview::setZoom(Zoom zoom) {
    zoom_ = zoom;
    // Indexed by the Zoom enum in its order WholePage, Actual, PageWidth; reordering the enum
    // would check the wrong button.
    const char* names[] = {"SpeedButton2", "SpeedButton1", "SpeedButton3"};
    // Checking here keeps the buttons in step when setZoom is called from code rather than by a
    // click.
    if (auto* b = findChild<QToolButton*>(QString::fromLatin1(names[int(zoom)])))
        b->setChecked(true);
    render();
}

void TQR_frmPreview::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // At 100 % the scale does not depend on the window size, so nothing needs painting again.
    if (zoom_ != Zoom::Actual) render();
}

void TQR_frmPreview::render() {
    const double screenDpi = logicalDpiX();
    // 12 pixels less than the viewport on each axis leave a border round the page.
    const QSize room = scroll_->viewport()->size() - QSize(12, 12);
    // Page size in screen pixels: 210 mm at 96 DPI is about 794 px wide.
    const double pageW = kPageWmm / 25.4 * screenDpi, pageH = kPageHmm / 25.4 * screenDpi;
    switch (zoom_) {
        case Zoom::Actual:
            scale_ = 1.0;
            break;
        case Zoom::WholePage:
            // The smaller of the two fits, so both width and height fit.
            scale_ = std::min(room.width() / pageW, room.height() / pageH);
            break;
        case Zoom::PageWidth:
            // Subtracts a vertical scroll bar's width so the page still fits beside one.
            scale_ = (room.width() - scroll_->verticalScrollBar()->sizeHint().width()) / pageW;
            break;
    }
    // Limited to 10 %..800 %, which also keeps a tiny viewport from giving a zero or negative
    // scale.
    scale_ = std::clamp(scale_, 0.1, 8.0);
    // The image is sized in device pixels, so on a screen with a pixel ratio of 2 the page is
    // painted with twice the pixels each way.
    const double dpi = screenDpi * scale_ * devicePixelRatioF();
    QImage image(qRound(kPageWmm / 25.4 * dpi), qRound(kPageHmm / 25.4 * dpi),
                 QImage::Format_RGB32);
    // The image carries its resolution as dots per metre (DPI / 0.0254), so a painter on it
    // reports the scaled resolution.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The painter is scoped so it ends before the image is converted; page_ is 1-based while
        // paintPage takes an index.
        report_.paintPage(painter, page_ - 1);
    }
    // With the ratio set the pixmap shows at its logical size on high-DPI screens.
    image.setDevicePixelRatio(devicePixelRatioF());
    pageView_->setPixmap(QPixmap::fromImage(image));
    // The label takes its pixmap's size so the scroll area scrolls over the whole page.
    pageView_->resize(pageView_->sizeHint());
}

bool TQR_frmPreview::printReport() {
    QString error;
    // Printing to a file makes it owner-only, like a saved PDF.
    if (!printer_.outputFileName().isEmpty())
        app::PrivateFiles::createIfMissing(printer_.outputFileName());
    QPainter painter;
    // When begin fails the error names the printer or the output file; otherwise paintAll fills
    // it.
    bool ok = painter.begin(&printer_);
    if (!ok)
        error =
            printer_.outputFileName().isEmpty()
                ? tr("无法连接打印机 %1").arg(printer_.printerName())
                : tr("无法写入文件 %1").arg(QDir::toNativeSeparators(printer_.outputFileName()));
    else
        ok = report_.paintAll(painter, printer_, &error) && painter.end();
    // One warning covers both failures, with the error text appended.
    if (!ok)
        widgets::Prompter::current().message(widgets::Prompter::Icon::Warning, tr("打印错误"),
                                             tr("请检查打印机是否设置，打印失败：%1").arg(error));
    return ok;
}

bool TQR_frmPreview::savePdf(const QString& path) {
    QString error;
    if (report_.writePdf(path, &error)) return true;
    widgets::ShowError(tr("保存PDF文件失败：%1").arg(error));
    return false;
}

void TQR_frmPreview::printClicked() {
    QPrintDialog dialog(&printer_, this);
    // Prints only when the dialog is accepted; its choices stay in printer_ for later prints.
    if (dialog.exec() == QDialog::Accepted) printReport();
}

void TQR_frmPreview::setupClicked() {
    QPageSetupDialog dialog(&printer_, this);
    // The result is ignored; whatever the dialog applies stays in printer_ for the next print.
    dialog.exec();
}

void TQR_frmPreview::savePdfClicked() {
    // The default file name comes from the report title, or a fixed name when the title is empty.
    const QString name = report_.title.isEmpty() ? tr("报表") : report_.title;
    QString path = widgets::Prompter::current().saveFileName(
        tr("保存为PDF"), QDir::home().filePath(name + QStringLiteral(".pdf")),
        tr("PDF 文件(*.pdf)"));
    if (path.isEmpty()) return;
    // A name typed without the extension gets ".pdf"; an ending in any case, such as ".PDF", is
    // kept.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (savePdf(path)) widgets::ShowSavedFile(path);
}

bool TQR_frmPreview::event(QEvent* e) {
    if (e->type() == QEvent::StatusTip) {
        // Shown in the stretched panel and consumed, so the status bar's own message area is never
        // used.
        panels_[2]->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

}  // namespace zelta::analysis
