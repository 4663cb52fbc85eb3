#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace zelta::resources {

// Runs a function when the watched widget is double-clicked (the memo viewer on a text box).
class DoubleClickFilter : public QObject {
    Q_OBJECT

  public:
    static void install(QObject* watched, std::function<void()> onDoubleClick) {
        watched->installEventFilter(new DoubleClickFilter(watched, std::move(onDoubleClick)));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            fn_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    DoubleClickFilter(QObject* parent, std::function<void()> fn)
        : QObject(parent), fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

}  // namespace zelta::resources
