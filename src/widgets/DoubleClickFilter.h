#pragma once

#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <functional>

#include "widgets/TfrmShowMemo.h"

namespace zelta::widgets {

// Runs a function when the watched widget is double-clicked (the memo viewer on a text box).
class DoubleClickFilter : public QObject {
    Q_OBJECT

  public:
    static void install(QObject* watched, std::function<void()> onDoubleClick) {
        watched->installEventFilter(new DoubleClickFilter(watched, std::move(onDoubleClick)));
    }

    // A double click on the memo opens its text in the large editor under `heading`.
    static void installMemoEditor(QPlainTextEdit* memo, const QString& heading, QWidget* owner) {
        install(memo->viewport(), [memo, heading, owner] {
            ShowMemoField(
                memo->toPlainText(), false, heading,
                [memo](const QString& text) {
                    memo->setPlainText(text);
                    return true;
                },
                owner);
        });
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

}  // namespace zelta::widgets
