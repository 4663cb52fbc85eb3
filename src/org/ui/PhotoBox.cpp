/*
 * A fixed-size framed label that shows a photo decoded from raw bytes. It raises doubleClicked on
 * a double click or on Enter, Return or Space, so the keyboard can also ask for another photo.
 */
#include "org/ui/PhotoBox.h"

#include <QKeyEvent>
#include <QPixmap>

namespace zelta::org {

PhotoBox::PhotoBox(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setFixedSize(120, 150);
    setToolTip(tr("双击更换照片"));
    // Reachable from the keyboard too: Enter or Space changes the photo.
    setFocusPolicy(Qt::StrongFocus);
}

bool PhotoBox::setPhoto(const QByteArray& bytes) {
    QPixmap pixmap;
    if (bytes.isEmpty() || !pixmap.loadFromData(bytes)) {
        clear();
        setText(tr("照片"));
        // Empty bytes count as success, meaning no photo; bytes that do not decode also leave the
        // placeholder text but return false.
        return bytes.isEmpty();
    }
    // Scaled to 4 pixels less than the 120×150 box so the picture sits inside the frame: a 400×400
    // photo becomes 116×116.
    setPixmap(pixmap.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

void PhotoBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void PhotoBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        emit doubleClicked();
        // The key is not passed on to QLabel once it has asked for a photo.
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace zelta::org
