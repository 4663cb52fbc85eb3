/*
 * Switches the desktop input method when a text field gains focus, using the name stamped on the
 * field's window or nearest stamped ancestor. A single filter installed on the application sees
 * every FocusIn event. last_ remembers the name last switched to, so moving focus between fields
 * with the same setting switches nothing.
 */
#include "widgets/ImeSwitcher.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "app/InputMethods.h"
#include "app/Session.h"

namespace zelta::widgets {

namespace {

// This is the property name under which stamp() stores the input method name on a window.
const char kProperty[] = "zeltaImeName";

std::function<void(const QString&)>& switchFunction() {
    // Empty unless setSwitchFunction() has set it; while set, it is called instead of
    // app::SwitchInputMethod.
    static std::function<void(const QString&)> fn;
    return fn;
}

bool isTextEntry(const QObject* o) {
    if (qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
        qobject_cast<const QAbstractSpinBox*>(o))
        return true;
    // A read-only rich text box and a non-editable combo box take no typing, so focusing them
    // causes no switch.
    if (const auto* t = qobject_cast<const QTextEdit*>(o)) return !t->isReadOnly();
    if (const auto* c = qobject_cast<const QComboBox*>(o)) return c->isEditable();
    return false;
}

}  // namespace

void ImeSwitcher::install() {
    static ImeSwitcher* installed = nullptr;
    // A second call, or a call before the QApplication exists, installs nothing.
    if (installed || !qApp) return;
    installed = new ImeSwitcher(qApp);
    qApp->installEventFilter(installed);
}

void ImeSwitcher::stamp(QWidget* window) {
    if (window) window->setProperty(kProperty, app::Session::imeName());
}

QString ImeSwitcher::imeFor(const QWidget* widget) {
    // Walks up the parent chain. The first widget carrying the property decides, even when its
    // stamp is empty, and an empty stamp means no switch.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid()) return v.toString();
    }
    return {};
}

void ImeSwitcher::setSwitchFunction(std::function<void(const QString&)> fn) {
    switchFunction() = std::move(fn);
}

bool ImeSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && isTextEntry(watched)) {
        const QString name = imeFor(static_cast<QWidget*>(watched));
        // An empty stamp leaves the desktop's own choice alone.
        if (!name.isEmpty() && name != last_) {
            last_ = name;
            if (switchFunction())
                switchFunction()(name);
            else
                app::SwitchInputMethod(name);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zelta::widgets
