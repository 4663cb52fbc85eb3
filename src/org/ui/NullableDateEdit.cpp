#include "org/ui/NullableDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace zelta::org {

namespace {
const QDate kEmpty(1900, 1, 1);
}

NullableDateEdit::NullableDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setMaximumDate(QDate(9999, 12, 31));
    // A blank special text would be invisible; one space keeps the box's height.
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmpty);
    connect(this, &QDateEdit::dateChanged, this, [this] { emit valueChanged(); });
}

QDate NullableDateEdit::nullableDate() const {
    return isEmpty() ? QDate() : date();
}

void NullableDateEdit::setNullableDate(const QDate& d) {
    setDate(d.isValid() && d > kEmpty ? d : kEmpty);
}

void NullableDateEdit::keyPressEvent(QKeyEvent* event) {
    // Delete empties the box; Backspace does when the whole date is selected.
    const bool wholeSelected = lineEdit()->selectedText() == lineEdit()->text();
    if (event->key() == Qt::Key_Delete ||
        (event->key() == Qt::Key_Backspace && (wholeSelected || isEmpty()))) {
        setDate(kEmpty);
        return;
    }
    // Typing into an empty box starts from today rather than from the placeholder year.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void NullableDateEdit::mousePressEvent(QMouseEvent* event) {
    QDateEdit::mousePressEvent(event);
    // The calendar of an empty box opens on this month, not on the placeholder's.
    if (isEmpty() && calendarWidget()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

}  // namespace zelta::org
