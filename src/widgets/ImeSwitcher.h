#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace zelta::widgets {

// Applies the chosen input method: every window is stamped with the setting of the moment it
// opens, and when one of its text boxes gets the focus the desktop's input method is switched
// to that name. Windows opened before a new setting keep the one they were stamped with.
class ImeSwitcher : public QObject {
    Q_OBJECT

  public:
    // Installs the application-wide focus watcher (once).
    static void install();
    // Records the current setting (Session::imeName) on `window`.
    static void stamp(QWidget* window);
    // The name a widget's text boxes switch to: the stamp of its nearest stamped ancestor.
    static QString imeFor(const QWidget* widget);
    // Replaces the switching (tests record the names instead); nullptr restores it.
    static void setSwitchFunction(std::function<void(const QString&)> fn);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ImeSwitcher(QObject* parent) : QObject(parent) {}
    QString last_;
};

}  // namespace zelta::widgets
