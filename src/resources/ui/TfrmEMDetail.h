#pragma once

#include <functional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "resources/AppraisalTemplates.h"
#include "resources/ui/RecordNavigatorDialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace zelta::resources {

class TemplateListModel;

// "考核表模板管理": edits the current template of the template list, moves along the list and
// adds templates to the loaded group.
class TfrmEMDetail : public RecordNavigatorDialog {
    Q_OBJECT

  public:
    TfrmEMDetail(db::Database& db, TemplateListModel* list, int row, bool addMode,
                 const org::TreeNode& group, std::function<void()> requery,
                 QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* publicBox() const { return public_; }
    QPlainTextEdit* describeEdit() const { return describe_; }
    // False when an add could not start (no active grade template): nothing to show.
    bool isReady() const { return ready_; }
    qint64 currentTemplateId() const { return current_.id; }

  private:
    int recordCount() const override;
    void loadRow(int row) override;
    void showCurrent();
    bool NewClick() override;
    void SaveCmdClick() override;

    db::Database& db_;
    TemplateListModel* list_;
    org::TreeNode group_;
    std::function<void()> requery_;
    ExamTemplate current_;
    bool ready_ = true;
    QLineEdit* name_;
    QCheckBox* public_;
    QPlainTextEdit* describe_;
    QLineEdit* nowTotal_;
    QLineEdit* total_;
    QCheckBox* usable_;
    QLineEdit* createMan_;
    QLineEdit* createTime_;
};

}  // namespace zelta::resources
