/*
 * A frameless about box of fixed size that paints its picture and version text in paintEvent and
 * closes through accept() when the left button is released over it.
 */
#include "app/ui/TfrmAbout.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "app/ui/Pictures.h"
#include "widgets/Resources.h"

namespace zelta::app {

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    widgets::initResources();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(520, 320);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("单击关闭"));
}

void TfrmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is re-rendered at the dialog's size and pixel ratio on each paint, so it stays
    // sharp on any screen.
    p.drawPixmap(
        0, 0, renderPicture(QStringLiteral(":/pictures/about.svg"), size(), devicePixelRatioF()));

    QFont f = font();
    f.setPointSize(10);
    p.setFont(f);
    p.setPen(QColor(0x33, 0x4e, 0x73));
    // Shows 4.0 when no application version has been set; the Qt version is the one reported at
    // run time by qVersion().
    const QString lines = tr("版本 %1\n数据库：SQLite 文件或 PostgreSQL 服务器\n界面：Qt %2")
                              .arg(QCoreApplication::applicationVersion().isEmpty()
                                       ? QStringLiteral("4.0")
                                       : QCoreApplication::applicationVersion(),
                                   QString::fromLatin1(qVersion()));
    p.drawText(QRect(40, 200, width() - 80, 80), Qt::AlignLeft | Qt::AlignTop, lines);
}

void TfrmAbout::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing any other mouse button does nothing.
    if (event->button() == Qt::LeftButton) accept();
}

}  // namespace zelta::app
