#pragma once

#include <QByteArray>
#include <QLabel>

namespace zelta::org {

// The employee's photograph, scaled into its frame; a double click asks for another.
class PhotoBox : public QLabel {
    Q_OBJECT

  public:
    explicit PhotoBox(QWidget* parent = nullptr);

    // Shows the picture held in `bytes`; false (and an empty frame) when they are no picture.
    bool setPhoto(const QByteArray& bytes);

  signals:
    void doubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zelta::org
