/*
 * Builds the shared frame of the details tabs and tracks whether an edit is open. layOut wraps the
 * subclass's grid in a scroll area above the two buttons. watch connects each field's edits to
 * edited. setEditing keeps editing_ and the buttons' enabled state in step.
 */
#include "org/ui/DetailsPanelBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelta::org {

DetailsPanelBase::DetailsPanelBase(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
}

void DetailsPanelBase::layOut(QGridLayout* grid) {
    // The buttons exist only from here on, so setEditing, which enables or disables them, must not
    // run before layOut.
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    // Columns 1 and 3 hold the fields of a grid with two label-field pairs per row, and only they
    // widen with the window.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    // The fields scroll when the window is made small (tiled beside others); the buttons stay.
    auto* fields = new QWidget;
    fields->setLayout(grid);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, [this] { saveEdit(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelEdit(); });
}

void DetailsPanelBase::watch(QLineEdit* e) {
    connect(e, &QLineEdit::textEdited, this, &DetailsPanelBase::edited);
}

void DetailsPanelBase::watch(QPlainTextEdit* e) {
    connect(e, &QPlainTextEdit::textChanged, this, &DetailsPanelBase::edited);
}

void DetailsPanelBase::setEditing(bool on) {
    editing_ = on;
    save_->setEnabled(on);
    cancel_->setEnabled(on);
}

void DetailsPanelBase::edited() {
    // filling_ ignores the change signals raised while a record is put into the fields. Without a
    // shown record, nothing can start an edit.
    if (!filling_ && hasShown()) setEditing(true);
}

}  // namespace zelta::org
