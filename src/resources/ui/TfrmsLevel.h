/*
 * Declares the dialog that adds a grade to a template, with accessors that hand out its widgets.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"

class QLineEdit;
class QPushButton;

namespace zelta::resources {

// Adds one grade to a template: its maximum is fixed by the chain (NextGradeMax).
class TfrmsLevel : public QDialog {
    Q_OBJECT

  public:
    TfrmsLevel(db::Database& db, qint64 cmId, const QString& templateName,
               QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* minEdit() const { return min_; }
    QLineEdit* maxEdit() const { return max_; }
    QLineEdit* sayEdit() const { return say_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void SaveCmdClick();

    db::Database& db_;
    // The template the grade is added to, used by both NextGradeMax and AddGrade.
    qint64 cmId_;
    QLineEdit* name_;
    QLineEdit* min_;
    // Disabled: it shows the maximum from NextGradeMax and is never read on save.
    QLineEdit* max_;
    QLineEdit* say_;
    QPushButton* save_;
    QPushButton* cancel_;
};

}  // namespace zelta::resources
