#pragma once

#include <QDialog>

namespace zelta::app {

// The about box: one picture without a title bar; a click anywhere (or on the small close mark
// in its corner) or Esc closes it.
class TfrmAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmAbout(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace zelta::app
