#pragma once

#include <QWidget>

namespace zelta::app {

// The splash window: borderless, centred, one picture, the busy cursor.
class TfrmLogo : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmLogo(QWidget* parent = nullptr);

    // Shows the window for `ms` milliseconds and waits (events keep flowing), then hides it.
    void showFor(int ms);

    // 5000 ms. The test suite shortens it through ZELTA_SPLASH_MS; nothing else does.
    static int splashMilliseconds();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zelta::app
