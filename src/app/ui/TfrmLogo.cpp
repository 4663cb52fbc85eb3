/*
 * Draws the splash picture in a fixed 600×360 borderless window. showFor centres the window, shows
 * it and runs a local event loop until a timer ends it, then hides the window. splashMilliseconds
 * chooses the duration, either from the environment or 5000 ms.
 */
#include "app/ui/TfrmLogo.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "app/ui/Pictures.h"
#include "widgets/Resources.h"

namespace zelta::app {

TfrmLogo::TfrmLogo(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    // Resources are loaded here because paintEvent reads the splash picture from
    // ":/pictures/splash.svg".
    widgets::initResources();
    setFixedSize(600, 360);
    setCursor(Qt::WaitCursor);
}

// Returns ZELTA_SPLASH_MS when it is a valid integer of 0 or more, otherwise 5000. For example,
// "0" gives 0, which makes showFor return at once, while "-1" or "abc" gives 5000.
int TfrmLogo::splashMilliseconds() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZELTA_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

void TfrmLogo::showFor(int ms) {
    // A zero or negative time shows nothing at all.
    if (ms <= 0) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    // User input is held back while painting and timers keep running, so clicks cannot reach other
    // windows during the splash. The timer is parented to the loop, so it only ever quits this
    // loop.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    hide();
}

void TfrmLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is rendered at the window's size and device pixel ratio, so it stays sharp on
    // high-DPI screens.
    p.drawPixmap(
        0, 0, renderPicture(QStringLiteral(":/pictures/splash.svg"), size(), devicePixelRatioF()));
}

}  // namespace zelta::app
