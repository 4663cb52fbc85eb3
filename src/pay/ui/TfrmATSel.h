#pragma once

#include <QDialog>
#include <optional>

#include "db/Database.h"
#include "pay/AccountSets.h"

class QListWidget;
class QPushButton;

namespace zelta::pay {

// "【帐套选择】": one click on an account set chooses it and closes the chooser; "确 定" takes
// the current one and "取 消" (or Esc) closes without a choice.
class TfrmATSel : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmATSel(db::Database& db, QWidget* parent = nullptr);

    QListWidget* accountSetList() const { return ATList_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::optional<AccountSet>& chosen() const { return chosen_; }

  private:
    void ATListClick();

    QListWidget* ATList_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::optional<AccountSet> chosen_;
};

// Shows the chooser over `parent`: the account set clicked, or nullopt when it was closed
// without a choice.
std::optional<AccountSet> ChooseAccountSet(db::Database& db, QWidget* parent = nullptr);

}  // namespace zelta::pay
