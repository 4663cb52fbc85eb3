#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace zelta::app {

// The help window: the shipped help pages (beside the program, or installed), opened at index.html,
// with back, forward and home. The pages share one stylesheet (help.css) and one header
// (header.inc), which the window puts at the top of every page but the index.
class TfrmHelp : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }
    static QString helpIndexPath();  // help/index.html of the shipped data folder
    // `page` with `header` right after its <body> tag (unchanged without one).
    static QString withHeader(const QString& page, const QString& header);

  private:
    QTextBrowser* browser_;
};

}  // namespace zelta::app
