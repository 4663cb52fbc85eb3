#pragma once

#include <QDialog>
#include <functional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "resources/AppraisalTemplates.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::resources {

class TemplateListModel;

// "考核表模板管理": edits the current template of the template list, moves along the list and
// adds templates to the loaded group.
class TfrmEMDetail : public QDialog {
    Q_OBJECT

  public:
    TfrmEMDetail(db::Database& db, TemplateListModel* list, int row, bool addMode,
                 const org::TreeNode& group, std::function<void()> requery,
                 QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* publicBox() const { return public_; }
    QPlainTextEdit* describeEdit() const { return describe_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    QPushButton* nextButton() const { return next_; }
    bool isEditing() const { return editing_; }
    // False when an add could not start (no active grade template): nothing to show.
    bool isReady() const { return ready_; }
    qint64 currentTemplateId() const { return current_.id; }

    void reject() override;

  private:
    void moveTo(int row);
    void showCurrent();
    void setEditing(bool editing);
    bool NewClick();
    void SaveCmdClick();
    void CancelCmdClick();

    db::Database& db_;
    TemplateListModel* list_;
    int row_ = -1;
    org::TreeNode group_;
    std::function<void()> requery_;
    ExamTemplate current_;
    bool editing_ = false;
    bool filling_ = false;
    bool ready_ = true;
    QLineEdit* name_;
    QCheckBox* public_;
    QPlainTextEdit* describe_;
    QLineEdit* nowTotal_;
    QLineEdit* total_;
    QCheckBox* usable_;
    QLineEdit* createMan_;
    QLineEdit* createTime_;
    QPushButton* first_;
    QPushButton* prior_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* new_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
};

}  // namespace zelta::resources
