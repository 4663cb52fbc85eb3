#pragma once

#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "org/PathTree.h"

class QLabel;
class QLineEdit;

namespace zelta::widgets {

// A tree view of one path-coded tree. Every item carries its row's ST_ID, class, path,
// parent path and level beside its text, with an icon by class; the windows work on these
// carried values. Shared by every window that shows a tree.
//
// The view keeps the loaded tree and makes items only for what is shown: it opens with the
// root and its children expanded, and fills a branch when the user expands it (or when a
// node is asked for by id). Above the rows sits a search field that finds units, posts and
// classes by part of their name anywhere in the tree, and, once people search is enabled,
// the people placed in it by name or staff number.
class PathTreeView : public QTreeWidget {
    Q_OBJECT

  public:
    explicit PathTreeView(org::TreeKind kind, QWidget* parent = nullptr);

    org::TreeKind kind() const { return kind_; }

    // Replaces the content with `tree`, the root and its children expanded, and selects the
    // root. Branches the user had opened stay open when the same tree is shown again.
    void showTree(const org::LoadedTree& tree);

    // The node an item carries (its children are not filled in).
    static org::TreeNode nodeOf(const QTreeWidgetItem* item);
    std::optional<org::TreeNode> currentNode() const;
    // The item of a node id, made (but not expanded into view) when its branch was not
    // filled yet; nullptr when the tree does not hold the node.
    QTreeWidgetItem* itemFor(qint64 id);

    // Appends `node` (and its children) under `parent` and returns its item.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const org::TreeNode& node);
    void setNodeText(QTreeWidgetItem* item, const QString& text);
    // Takes a node (and its branch) out of the tree.
    void removeNode(QTreeWidgetItem* item);

    // Consulted before the user moves off the current node (a click, the keyboard, a search
    // hit, moveTo): a window holding unsaved work for the node asks about it there, and false
    // keeps the current node. Loading a tree (showTree) does not ask.
    using LeaveCheck = std::function<bool()>;
    void setLeaveCheck(LeaveCheck check) { leaveCheck_ = std::move(check); }
    // Makes `item` current as the user would, after the leave check; false when it refused.
    bool moveTo(QTreeWidgetItem* item);

    // Search. Typing jumps to the first match; Enter or F3 goes to the next, Shift+F3 to the
    // previous, Esc clears; Ctrl+F anywhere in the window puts the cursor in the field.
    QLineEdit* searchField() const { return field_; }
    QLabel* matchLabel() const { return count_; }
    // People placed on the tree's posts are found too (read from `db`, within the part of the
    // organization the loaded tree covers); a hit selects his post and tells personFound.
    void enablePeopleSearch(db::Database& db);
    int matchCount() const { return int(matches_.size()); }
    int currentMatch() const { return at_; }  // -1 when none
    void findNext();
    void findPrevious();
    void focusSearch();

  signals:
    // A search hit was a person: his post is now the current node.
    void personFound(qint64 eId);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct Match {
        qint64 nodeId = 0;
        qint64 eId = 0;  // 0: the node itself matched
        QString who;     // a person's name and staff number
    };

    void reindex();
    QTreeWidgetItem* makeItem(QTreeWidgetItem* parent, const org::TreeNode& node);
    void fill(QTreeWidgetItem* item);
    void forgetItems(const org::TreeNode& node);
    void runSearch();
    void goTo(int index);
    void showCount();
    void installFindShortcut();
    bool mayLeave(const QModelIndex& to);

    org::TreeKind kind_;
    std::optional<org::TreeNode> data_;
    org::ScopeReach reach_;
    QHash<qint64, const org::TreeNode*> nodeById_;
    QHash<qint64, qint64> parentOf_;
    QHash<qint64, int> orderOf_;  // position in the tree, top to bottom
    QHash<qint64, QTreeWidgetItem*> items_;

    QLineEdit* field_;
    QLabel* count_;
    db::Database* peopleDb_ = nullptr;
    std::vector<Match> matches_;
    int at_ = -1;
    bool moreMatches_ = false;

    LeaveCheck leaveCheck_;
    bool asking_ = false;
    bool pressRefused_ = false;  // the rest of a refused click is swallowed
    bool focusByClick_ = false;
    QPointer<QWidget> focusBefore_;
};

}  // namespace zelta::widgets
