/*
 * Declares the copy dialog: the constructor takes the old project's id and name, and the accessors
 * expose its inputs, buttons and progress bars. createdId stays 0 until the create button has run,
 * and afterwards it holds the id CopyProject reported.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zelta::widgets {
class NullableDateEdit;
}  // namespace zelta::widgets

namespace zelta::appraisal {

// "以旧考核项目为模板->构建新考核项目": a new project with a copy of an old project's objects,
// tables, items and scale descriptions.
class TfrmCreNewExam : public QDialog {
    Q_OBJECT

  public:
    TfrmCreNewExam(db::Database& db, qint64 oldEifId, const QString& oldName,
                   QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return ItemName; }
    widgets::NullableDateEdit* beginEdit() const { return BeginTime; }
    widgets::NullableDateEdit* endEdit() const { return EndTime; }
    QPushButton* createButton() const { return AddCmd; }
    QPushButton* cancelButton() const { return CancelCmd; }
    QProgressBar* objectBar() const { return objectBar_; }
    QProgressBar* tableBar() const { return tableBar_; }
    qint64 createdId() const { return createdId_; }

  private:
    void AddCmdClick();

    db::Database& db_;
    qint64 oldId_;
    qint64 createdId_ = 0;
    QLineEdit* ItemName;
    widgets::NullableDateEdit* BeginTime;
    widgets::NullableDateEdit* EndTime;
    QPushButton* AddCmd;
    QPushButton* CancelCmd;
    QProgressBar* objectBar_;
    QProgressBar* tableBar_;
};

}  // namespace zelta::appraisal
