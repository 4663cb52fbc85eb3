#pragma once

#include <QDialog>

#include "db/Database.h"

class QLineEdit;
class QPushButton;

namespace zelta::resources {

class TfrmEMTree;

// "模板另存为": copies a template with its lines into a group under a new name.
class TfrmOtherSave : public QDialog {
    Q_OBJECT

  public:
    TfrmOtherSave(db::Database& db, qint64 emId, const QString& name, QWidget* parent = nullptr);

    TfrmEMTree* tree() const { return tree_; }
    QLineEdit* nameEdit() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    qint64 copyId() const { return copyId_; }

  private:
    void SaveCmdClick();

    db::Database& db_;
    qint64 emId_;
    qint64 copyId_ = 0;
    TfrmEMTree* tree_;
    QLineEdit* name_;
    QPushButton* save_;
    QPushButton* cancel_;
};

}  // namespace zelta::resources
