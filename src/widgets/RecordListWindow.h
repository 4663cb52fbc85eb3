#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace zelta::widgets {

// The shape of the library windows that list the records of a class: the class tree (or tabs
// of trees) on the left; on the right the record grid, the count line and the buttons "载 入",
// "新 增", "编 辑", "删 除", "过 虑", the window's own, "退 出"; a menu on the grid while a
// list is open. What loading, adding, editing, deleting and filtering do is the window's own.
class RecordListWindow : public QWidget {
    Q_OBJECT

  public:
    QTableView* grid() const { return grid_; }
    QLabel* footer() const { return footer_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* exitButton() const { return exit_; }
    QMenu* gridMenu() const { return menu_; }
    int currentRow() const;  // -1 without one

    virtual bool isListOpen() const = 0;
    virtual void LoadClick() = 0;
    virtual void AddClick() = 0;
    virtual void EditClick() = 0;
    virtual void DeleteClick() = 0;
    virtual void FilterClick() = 0;

  protected:
    // The grid selects whole rows and never edits; the window sets its model. "退 出" closes
    // the window (its child-window frame with it), which is deleted when closed.
    explicit RecordListWindow(QWidget* parent);

    // Lays the window out: `left` beside the grid, `more` after "过 虑". The grid menu gets
    // `menuTexts`, a separator before entry `separatorBefore`; a double click on a row runs
    // `onDoubleClick`.
    void layOut(QWidget* left, std::initializer_list<QPushButton*> more,
                const QStringList& menuTexts, int separatorBefore,
                std::function<void()> onDoubleClick);
    // Another class chosen in `tree` closes the list; a double click on it loads, as "载 入"
    // does.
    void watchTree(QTreeWidget* tree);
    virtual void closeList() = 0;
    virtual void updateButtons() = 0;
    // The entry of the grid menu in the order of `menuTexts`.
    QAction* menuEntry(int index) const { return entries_[static_cast<size_t>(index)]; }
    // "载 入" while a class is chosen; the others while a list is open.
    void updateListButtons(bool classChosen);
    void selectRow(int row);

  private:
    QTableView* grid_;
    QLabel* footer_;
    QPushButton* load_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* filter_;
    QPushButton* exit_;
    std::vector<QPushButton*> more_;
    QMenu* menu_;
    std::vector<QAction*> entries_;
};

}  // namespace zelta::widgets
