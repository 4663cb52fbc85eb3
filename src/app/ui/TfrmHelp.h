#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace zelta::app {

// The help window: the pages in the "help" folder beside the program, opened at index.html,
// with back, forward and home.
class TfrmHelp : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }
    static QString helpIndexPath();  // <program folder>/help/index.html

  private:
    QTextBrowser* browser_;
};

}  // namespace zelta::app
