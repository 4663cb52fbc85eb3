#include "widgets/NullableDateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <algorithm>

#include "widgets/Icons.h"

namespace zelta::widgets {

namespace {

const QDate kFirst(1900, 1, 1);
const QDate kLast(9999, 12, 31);

}  // namespace

QDate parseTypedDate(const QString& text) {
    const QString s = text.trimmed();
    // Year, month and day with one separator kind throughout, or eight digits run together.
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*([-/.])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{1,2})$"));
    static const QRegularExpression chinese(
        QStringLiteral("^(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    int y = 0, m = 0, d = 0;
    if (const auto a = separated.match(s); a.hasMatch()) {
        y = a.captured(1).toInt();
        m = a.captured(3).toInt();
        d = a.captured(4).toInt();
    } else if (const auto b = chinese.match(s); b.hasMatch()) {
        y = b.captured(1).toInt();
        m = b.captured(2).toInt();
        d = b.captured(3).toInt();
    } else if (const auto c = compact.match(s); c.hasMatch()) {
        y = c.captured(1).toInt();
        m = c.captured(2).toInt();
        d = c.captured(3).toInt();
    } else {
        return {};
    }
    const QDate date(y, m, d);
    return date.isValid() && date >= kFirst && date <= kLast ? date : QDate();
}

NullableDateEdit::NullableDateEdit(QWidget* parent) : QLineEdit(parent) {
    // Digits and the separators of the forms parseTypedDate reads; nothing else gets in.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\s\\-/.年月日]{0,14}")), this));
    setPlaceholderText(tr("年-月-日"));
    setToolTip(tr("输入日期，如 2005-09-01；Delete 清空"));
    // Wide enough for the date and the calendar button, whatever the layout gives.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);

    QAction* pick = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    pick->setToolTip(tr("选择日期"));
    connect(pick, &QAction::triggered, this, &NullableDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, [this] {
        markAcceptable();
        emit valueChanged();
    });
    connect(this, &QLineEdit::editingFinished, this, &NullableDateEdit::tidy);
}

QDate NullableDateEdit::nullableDate() const {
    return parseTypedDate(text());
}

void NullableDateEdit::setNullableDate(const QDate& d) {
    const QString shown = d.isValid() && d >= kFirst && d <= kLast
                              ? d.toString(QStringLiteral("yyyy-MM-dd"))
                              : QString();
    if (shown == text()) return;
    setText(shown);
    setCursorPosition(0);
    selectOnClick_ = true;
    markAcceptable();
    emit valueChanged();
}

void NullableDateEdit::tidy() {
    if (const QDate d = nullableDate(); d.isValid()) setNullableDate(d);
    markAcceptable();
}

void NullableDateEdit::markAcceptable() {
    // Text that is no date shows red until it is mended; saving asks for a date.
    QPalette p = palette();
    p.setColor(QPalette::Text, isAcceptable() || hasFocus() ? QPalette().color(QPalette::Text)
                                                            : QColor(0xc0, 0x10, 0x10));
    setPalette(p);
}

void NullableDateEdit::showCalendar() {
    if (isReadOnly() || !isEnabled()) return;
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setMinimumDate(kFirst);
        calendar_->setMaximumDate(kLast);
        calendar_->setGridVisible(true);
        // Month and weekday names in Chinese, like the rest of the screen.
        calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
            calendar_->hide();
            setNullableDate(d);
            setFocus(Qt::OtherFocusReason);
        });
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            calendar_->hide();
            setNullableDate(d);
            setFocus(Qt::OtherFocusReason);
        });
    }
    // An empty box opens on today, a filled one on its date.
    const QDate shown = nullableDate().isValid() ? nullableDate() : QDate::currentDate();
    calendar_->setSelectedDate(shown);
    calendar_->setCurrentPage(shown.year(), shown.month());
    calendar_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + calendar_->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - calendar_->height());
        at.setX(std::clamp(at.x(), room.left(),
                           std::max(room.left(), room.right() - calendar_->width())));
    }
    calendar_->move(at);
    calendar_->show();
    calendar_->setFocus();
}

void NullableDateEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    selectOnClick_ = false;
    const int key = event->key();
    if (key == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (!isEmpty()) {
            clear();
            markAcceptable();
            emit valueChanged();
        }
        return;
    }
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        // Step a day from the date shown, or start from today in an empty box.
        const QDate d = nullableDate();
        if (d.isValid())
            setNullableDate(d.addDays(key == Qt::Key_Up ? 1 : -1));
        else if (isEmpty())
            setNullableDate(QDate::currentDate());
        selectAll();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NullableDateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    markAcceptable();
    selectOnClick_ = true;
}

void NullableDateEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // The first click into a filled box takes the whole date, so typing replaces it (as
    // tabbing into the box does); a second click places the cursor for a small mend.
    if (selectOnClick_ && event->button() == Qt::LeftButton && !hasSelectedText() && !isEmpty())
        selectAll();
    selectOnClick_ = false;
}

void NullableDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving by a popup (the calendar) is not leaving the box.
    if (event->reason() != Qt::PopupFocusReason) tidy();
}

}  // namespace zelta::widgets
