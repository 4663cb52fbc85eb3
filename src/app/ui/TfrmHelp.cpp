/*
 * Shows the shipped help pages in a separate top-level window with home, back and forward buttons.
 * HelpBrowser intercepts page loading and uses withHeader to put the folder's header.inc right
 * after each page's body tag. The constructor opens helpIndexPath(), or writes a short note into
 * the browser when that file does not exist.
 */
#include "app/ui/TfrmHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/DataPaths.h"

namespace zelta::app {

namespace {

// Loads the help pages with the shared header of their folder on top.
class HelpBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;

    // Only HTML loaded as raw bytes from a local file, other than index.html, gets the header.
    // Images, stylesheets, remote pages and the index pass through unchanged.
    QVariant loadResource(int type, const QUrl& name) override {
        QVariant loaded = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || !name.isLocalFile() ||
            name.fileName() == QStringLiteral("index.html") ||
            loaded.typeId() != QMetaType::QByteArray)
            return loaded;
        // header.inc is looked up in the same folder as the page being loaded. If it is missing or
        // cannot be opened, the page is shown without it.
        QFile header(QFileInfo(name.toLocalFile()).dir().filePath(QStringLiteral("header.inc")));
        if (!header.open(QIODevice::ReadOnly)) return loaded;
        // At most 64 KiB of the header is read. Both the page and the header are decoded as UTF-8.
        return TfrmHelp::withHeader(QString::fromUtf8(loaded.toByteArray()),
                                    QString::fromUtf8(header.read(64 * 1024)));
    }
};

}  // namespace

QString TfrmHelp::helpIndexPath() {
    return DataPaths::shippedFile(QStringLiteral("help/index.html"));
}

// Matches the first opening body tag, with attributes and in any case, so "<BODY class=x>" counts.
// The trimmed header goes after a newline right behind that tag's ">".
QString TfrmHelp::withHeader(const QString& page, const QString& header) {
    static const QRegularExpression body(QStringLiteral("<body[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = body.match(page);
    if (!m.hasMatch()) return page;
    QString out = page;
    out.insert(m.capturedEnd(), QLatin1Char('\n') + header.trimmed());
    return out;
}

TfrmHelp::TfrmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(tr("用户帮助"));
    browser_ = new HelpBrowser(this);
    // External links go to the system's default handler instead of being loaded into this browser.
    browser_->setOpenExternalLinks(true);
    auto* back = new QPushButton(tr("后退"), this);
    auto* forward = new QPushButton(tr("前进"), this);
    auto* home = new QPushButton(tr("目录"), this);
    auto* close = new QPushButton(tr("关闭"), this);
    // Both history buttons start disabled; the backwardAvailable and forwardAvailable connections
    // below turn them on as the history grows.
    back->setEnabled(false);
    forward->setEnabled(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(home);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
    resize(820, 640);

    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A window of its own, so Esc closes it as it closes a dialog.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    const QString index = helpIndexPath();
    if (QFileInfo::exists(index)) {
        browser_->setSource(QUrl::fromLocalFile(index));
    } else {
        // No message box: the window itself says what is missing.
        browser_->setHtml(
            tr("<h2>用户帮助</h2><p>未找到帮助文件：%1</p>").arg(index.toHtmlEscaped()));
    }
}

}  // namespace zelta::app
