#pragma once

#include <QDate>
#include <QDateEdit>

namespace zelta::org {

// A date editor that can also be empty, as a date column can be null: the lowest date
// stands for "no date" and shows blank; Delete (or Backspace on the whole text) empties it.
// Dates show as yyyy-MM-dd with a calendar to pick from.
class NullableDateEdit : public QDateEdit {
    Q_OBJECT

  public:
    explicit NullableDateEdit(QWidget* parent = nullptr);

    // Invalid when empty.
    QDate nullableDate() const;
    void setNullableDate(const QDate& date);
    bool isEmpty() const { return date() == minimumDate(); }

  signals:
    // Emitted on every change made by the user or by setNullableDate.
    void valueChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace zelta::org
