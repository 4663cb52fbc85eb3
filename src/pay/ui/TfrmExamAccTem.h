#pragma once

#include <QWidget>

#include "db/Database.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class QTreeWidget;

namespace zelta::pay {

// "绩效工资帐套管理": the account sets on the left, the visible pay items of the chosen one on
// the right. A child window of the main window.
class TfrmExamAccTem : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmExamAccTem(db::Database& db, QWidget* parent = nullptr);

    // Item list columns; each row also carries its EAI_ID and EAI_Type (see itemId/itemType).
    enum ItemColumn { ColName, ColInitial, ColType, ItemColumnCount };

    QListWidget* accountSetList() const { return ATList_; }
    QTreeWidget* itemList() const { return ItemList_; }
    QLabel* captionPanel() const { return NowAT_; }
    QAction* newSetAction() const { return N1_; }
    QAction* deleteSetAction() const { return N2_; }
    QAction* editSetAction() const { return N3_; }
    QAction* newItemAction() const { return N6_; }
    QAction* deleteItemAction() const { return N8_; }
    QAction* editItemAction() const { return N10_; }
    QAction* itemPropertiesAction() const { return N12_; }
    QToolButton* refreshButton() const { return ToolButton1_; }
    QToolButton* exitButton() const { return ToolButton7_; }

    void selectAccountSet(int row);
    void selectItem(int row);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ListSets();
    void ListItems();
    void ATListChange();
    void N1Click();
    void N2Click();
    void N3Click();
    void N6Click();
    void N8Click();
    void N10Click();
    void N12Click();
    void ToolButton1Click();
    qint64 selectedSetId() const;
    // The selected item's id and type; false (and the message shown) for a system item.
    bool userItemSelected(qint64* id, const QString& systemMessage) const;

    db::Database& db_;
    QListWidget* ATList_;
    QTreeWidget* ItemList_;
    QLabel* NowAT_;
    QMenu* ATPM_;
    QMenu* AIPM_;
    QAction* N1_;
    QAction* N2_;
    QAction* N3_;
    QAction* N6_;
    QAction* N8_;
    QAction* N10_;
    QAction* N12_;
    QToolButton* ToolButton1_;
    QToolButton* ToolButton7_;
};

}  // namespace zelta::pay
