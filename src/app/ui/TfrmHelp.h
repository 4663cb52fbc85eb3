#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace zelta::app {

// The help window: the shipped help pages (beside the program, or installed), opened at index.html,
// with back, forward and home.
class TfrmHelp : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }
    static QString helpIndexPath();  // help/index.html of the shipped data folder

  private:
    QTextBrowser* browser_;
};

}  // namespace zelta::app
