/*
 * Builds and styles the shared fields of the detail panels: grey read-only name boxes, multi-line
 * memo boxes laid out across a grid row, and a pass that scrolls one-line boxes back to the start
 * of their text.
 */
#include "widgets/DetailFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace zelta::widgets {

QLineEdit* readOnlyName(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    showReadOnly(e);
    return e;
}

void showReadOnly(QLineEdit* box) {
    box->setReadOnly(true);
    // With NoFocus, Tab never stops on a box that cannot be edited.
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    p.setColor(QPalette::Text, QColor(0x60, 0x60, 0x60));
    box->setPalette(p);
}

void showTextStarts(QWidget* form) {
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!e->hasFocus()) e->setCursorPosition(0);
}

QPlainTextEdit* memoBox(QWidget* parent) {
    auto* e = new QPlainTextEdit(parent);
    // Tab moves to the next field instead of inserting a tab character into the memo.
    e->setTabChangesFocus(true);
    e->setMinimumHeight(60);
    return e;
}

void addMemoRow(QGridLayout* grid, int row, const QString& label, QPlainTextEdit* box) {
    auto* l = new QLabel(label, box->parentWidget());
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(l, row, 0);
    grid->addWidget(box, row, 1, 1, 3);
    // The memo spans grid columns 1 to 3, and the row stretch gives it the spare height when the
    // form grows.
    grid->setRowStretch(row, 1);
}

}  // namespace zelta::widgets
