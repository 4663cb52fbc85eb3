/*
 * Builds the shell of a two-button dialog. Subclasses insert their field at the top of the
 * vertical layout, above the right-aligned button row.
 */
#include "widgets/OneFieldDialog.h"

#include <QBoxLayout>
#include <QPushButton>

namespace zelta::widgets {

OneFieldDialog::OneFieldDialog(const QString& caption, const QString& firstText,
                               const QString& secondText, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    first_ = new QPushButton(firstText, this);
    second_ = new QPushButton(secondText, this);
    // Only the first button is default. With autoDefault off on the second, focus on it still
    // leaves Enter to the first.
    first_->setDefault(true);
    first_->setAutoDefault(true);
    second_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(first_);
    buttons->addWidget(second_);
    layout_ = new QVBoxLayout(this);
    // SetFixedSize ties the dialog's size to the layout's size hint, so a field inserted later
    // resizes the dialog.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    layout_->addLayout(buttons);
}

void OneFieldDialog::setField(QWidget* field) {
    // Index 0 puts the field above the buttons. A second call stacks the newer field on top.
    layout_->insertWidget(0, field);
}

void OneFieldDialog::setField(QLayout* field) {
    layout_->insertLayout(0, field);
}

}  // namespace zelta::widgets
