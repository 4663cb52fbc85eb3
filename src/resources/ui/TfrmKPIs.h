#pragma once

#include <functional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "resources/KpiLibrary.h"
#include "resources/ui/RecordNavigatorDialog.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace zelta::resources {

class KpiListModel;

// "指标管理": edits the current KPI of the library list, moves along the list, and adds KPIs
// to the loaded class.
class TfrmKPIs : public RecordNavigatorDialog {
    Q_OBJECT

  public:
    // `requery` reloads the list from the database (the filter stays).
    TfrmKPIs(db::Database& db, KpiListModel* list, int row, bool addMode, org::TreeKind tree,
             const org::TreeNode& node, std::function<void()> requery, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* publicBox() const { return public_; }
    QPlainTextEdit* memoEdit() const { return memo_; }
    qint64 currentKpiId() const { return current_.id; }

  private:
    int recordCount() const override;
    void loadRow(int row) override;
    void showCurrent();
    bool NewClick() override;
    void SaveCmdClick() override;

    db::Database& db_;
    KpiListModel* list_;
    org::TreeKind tree_;
    org::TreeNode node_;
    std::function<void()> requery_;
    Kpi current_;
    QLineEdit* name_;
    QCheckBox* public_;
    QPlainTextEdit* memo_;
};

}  // namespace zelta::resources
