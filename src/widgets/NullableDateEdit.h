#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

namespace zelta::widgets {

// A date as a user types it: "2005-09-01", "2005-9-1", "2005/9/1", "2005.9.1", "20050901" or
// "2005年9月1日", blanks around it ignored. Invalid for anything else, two-digit years included.
QDate parseTypedDate(const QString& text);

// A date box that can be empty, as a date column can be null. What is typed is kept as typed
// and read as a date when it is one (parseTypedDate); on leaving the box a date is shown again
// as yyyy-MM-dd and text that is no date turns red. Delete empties the box; Up and Down step a
// day; the calendar button (or Alt+Down, F4) picks a date.
class NullableDateEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // The date typed or picked; invalid when the box is empty or holds no date.
    QDate nullableDate() const;
    void setNullableDate(const QDate& date);
    bool isEmpty() const { return text().trimmed().isEmpty(); }
    // Empty, or a date: what can be saved.
    bool isAcceptable() const { return isEmpty() || nullableDate().isValid(); }

    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

  signals:
    // Emitted on every change made by the user or by setNullableDate.
    void valueChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void tidy();
    void markAcceptable();

    QCalendarWidget* calendar_ = nullptr;
    bool selectOnClick_ = false;  // the next click takes the whole date
};

}  // namespace zelta::widgets
