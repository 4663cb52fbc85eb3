#pragma once

#include <QDialog>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

namespace zelta::widgets {

// The frame of the editors that step along a list one record at a time (a KPI's scales, a
// table item's scales, a template's lines): the picture buttons first, prior, next, last, add
// and delete, then "保 存", "取 消" and "退 出". The navigation buttons move with moveTo;
// what add, delete, save and cancel do is the editor's own.
class RecordEditorDialog : public QDialog {
    Q_OBJECT

  public:
    QPushButton* firstButton() const { return first_; }
    QPushButton* priorButton() const { return prior_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* lastButton() const { return last_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }

  protected:
    // `what` names the record in the navigation buttons' tips ("指标", "模板"). "退 出"
    // closes the window through reject().
    RecordEditorDialog(const QString& what, const QString& addTip, const QString& deleteTip,
                       QWidget* parent);

    // The button row: navigation, add and delete, a stretch, then save, cancel, `more` and
    // exit.
    QHBoxLayout* newButtonRow(std::initializer_list<QPushButton*> more = {});

    // The records stepped along and the one shown; moveTo ignores a row outside the list.
    virtual int recordCount() const = 0;
    virtual int currentRecord() const = 0;
    virtual void moveTo(int row) = 0;

    QPushButton* first_;
    QPushButton* prior_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
};

}  // namespace zelta::widgets
