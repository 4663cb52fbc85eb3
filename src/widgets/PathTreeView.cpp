#include "widgets/PathTreeView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "org/OrgPeople.h"
#include "widgets/Guarded.h"
#include "widgets/Icons.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

namespace {

enum Role {
    IdRole = Qt::UserRole,
    ClassRole,
    PathRole,
    ParentPathRole,
    LevelRole,
    FilledRole,  // the item's children have been made
};

// People hits a search walks through at most; the count says when there were more.
constexpr int kPeopleLimit = 500;

// The tree's header, turned into the search bar: the view lays it out above the rows as it
// would a header, so every window that shows a tree gets the field without a layout of its own.
class SearchHeader : public QHeaderView {
  public:
    SearchHeader(QLineEdit* field, QLabel* count, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent), bar_(new QWidget(this)) {
        auto* row = new QHBoxLayout(bar_);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(4);
        field->setParent(bar_);
        count->setParent(bar_);
        row->addWidget(field, 1);
        row->addWidget(count);
        setStretchLastSection(true);
        setSectionsClickable(false);
    }
    QSize sizeHint() const override {
        return {QHeaderView::sizeHint().width(), bar_->sizeHint().height()};
    }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QHeaderView::resizeEvent(e);
        bar_->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override {}

  private:
    QWidget* bar_;
};

}  // namespace

PathTreeView::PathTreeView(org::TreeKind kind, QWidget* parent)
    : QTreeWidget(parent), kind_(kind), field_(new QLineEdit), count_(new QLabel) {
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));

    field_->setObjectName(QStringLiteral("treeSearch"));
    field_->setClearButtonEnabled(true);
    field_->setPlaceholderText(kind == org::TreeKind::Org ? tr("查找机构、岗位") : tr("查找分类"));
    field_->setToolTip(
        tr("输入名称的一部分即跳到第一个匹配项；回车或 F3 下一个，Shift+F3 上一个，"
           "Esc 清除，Ctrl+F 回到此处"));
    field_->installEventFilter(this);
    count_->setObjectName(QStringLiteral("treeSearchCount"));
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(QStringLiteral("000/000+")));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setHeader(new SearchHeader(field_, count_, this));
    setHeaderHidden(false);

    connect(field_, &QLineEdit::textEdited, this, [this] { runSearch(); });
    // The clear button edits nothing; the search follows it all the same.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) runSearch();
    });
    connect(this, &QTreeWidget::itemExpanded, this, &PathTreeView::fill);
    // Where the cursor was before a click brought it here: a refused move puts it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((now == this || now == viewport()) && old != field_) focusBefore_ = old;
    });
}

bool PathTreeView::mayLeave(const QModelIndex& to) {
    if (!leaveCheck_ || asking_ || !to.isValid() || to == currentIndex()) return true;
    asking_ = true;
    const bool ok = leaveCheck_();
    asking_ = false;
    return ok;
}

bool PathTreeView::moveTo(QTreeWidgetItem* item) {
    if (!item) return false;
    if (!mayLeave(indexFromItem(item))) return false;
    setCurrentItem(item);
    return true;
}

void PathTreeView::enablePeopleSearch(db::Database& db) {
    peopleDb_ = &db;
    // Short enough for a narrow tree; the tool tip says the rest.
    field_->setPlaceholderText(tr("查找机构、岗位、人员"));
    field_->setToolTip(
        tr("输入机构、岗位名称或员工姓名、员工编号的一部分即跳到第一个匹配项（人员跳到其岗位）；"
           "回车或 F3 下一个，Shift+F3 上一个，Esc 清除，Ctrl+F 回到此处"));
}

void PathTreeView::reindex() {
    nodeById_.clear();
    parentOf_.clear();
    orderOf_.clear();
    if (!data_) return;
    int order = 0;
    auto walk = [&](auto&& self, const org::TreeNode& n, qint64 parent) -> void {
        nodeById_.insert(n.id, &n);
        parentOf_.insert(n.id, parent);
        orderOf_.insert(n.id, order++);
        for (const org::TreeNode& c : n.children) self(self, c, n.id);
    };
    walk(walk, *data_, 0);
}

void PathTreeView::showTree(const org::LoadedTree& tree) {
    // Branches open now stay open when the same tree comes back (a reload after an edit).
    QList<qint64> open;
    if (data_ && tree.root && data_->id == tree.root->id)
        for (auto it = items_.cbegin(); it != items_.cend(); ++it)
            if (it.value()->isExpanded()) open << it.key();

    setUpdatesEnabled(false);
    clear();
    items_.clear();
    matches_.clear();
    at_ = -1;
    moreMatches_ = false;
    data_ = tree.root;
    reach_ = tree.reach;
    reindex();
    if (data_) {
        QTreeWidgetItem* root = makeItem(nullptr, *data_);
        fill(root);
        root->setExpanded(true);
        for (int i = 0; i < root->childCount(); ++i) {
            fill(root->child(i));
            root->child(i)->setExpanded(true);
        }
        for (qint64 id : open)
            if (QTreeWidgetItem* item = itemFor(id)) {
                fill(item);
                for (QTreeWidgetItem* up = item; up; up = up->parent()) up->setExpanded(true);
            }
        setCurrentItem(root);
    }
    setUpdatesEnabled(true);
    showCount();
    // A branch left out of a loaded tree (a damaged table) is said, not silently dropped.
    if (tree.root && !tree.message.isEmpty()) ShowWarning(tree.message);
}

org::TreeNode PathTreeView::nodeOf(const QTreeWidgetItem* item) {
    org::TreeNode n;
    if (!item) return n;
    n.id = item->data(0, IdRole).toLongLong();
    n.idClass = item->data(0, ClassRole).toInt();
    n.path = item->data(0, PathRole).toString();
    n.parentPath = item->data(0, ParentPathRole).toString();
    n.level = item->data(0, LevelRole).toInt();
    n.text = item->text(0);
    return n;
}

std::optional<org::TreeNode> PathTreeView::currentNode() const {
    const QTreeWidgetItem* item = currentItem();
    if (!item) return std::nullopt;
    return nodeOf(item);
}

QTreeWidgetItem* PathTreeView::makeItem(QTreeWidgetItem* parent, const org::TreeNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, node.text);
    item->setIcon(0, treeNodeIcon(kind_, node.idClass));
    item->setData(0, IdRole, node.id);
    item->setData(0, ClassRole, node.idClass);
    item->setData(0, PathRole, node.path);
    item->setData(0, ParentPathRole, node.parentPath);
    item->setData(0, LevelRole, node.level);
    item->setData(0, FilledRole, false);
    item->setChildIndicatorPolicy(node.children.empty()
                                      ? QTreeWidgetItem::DontShowIndicatorWhenChildless
                                      : QTreeWidgetItem::ShowIndicator);
    items_.insert(node.id, item);
    return item;
}

void PathTreeView::fill(QTreeWidgetItem* item) {
    if (!item || item->data(0, FilledRole).toBool()) return;
    item->setData(0, FilledRole, true);
    const org::TreeNode* node = nodeById_.value(item->data(0, IdRole).toLongLong());
    if (!node) return;
    for (const org::TreeNode& child : node->children) makeItem(item, child);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* PathTreeView::itemFor(qint64 id) {
    if (QTreeWidgetItem* item = items_.value(id)) return item;
    if (!nodeById_.contains(id)) return nullptr;
    // Fill the branches from the root down to the node.
    QList<qint64> chain;
    for (qint64 at = parentOf_.value(id); at != 0; at = parentOf_.value(at)) chain.prepend(at);
    for (qint64 at : chain) fill(items_.value(at));
    return items_.value(id);
}

QTreeWidgetItem* PathTreeView::addNode(QTreeWidgetItem* parent, const org::TreeNode& node) {
    if (!parent || !data_) {
        org::LoadedTree tree;
        tree.root = node;
        showTree(tree);
        return topLevelItem(0);
    }
    fill(parent);
    org::TreeNode* into = org::findNode(*data_, parent->data(0, IdRole).toLongLong());
    if (!into) return nullptr;
    into->children.push_back(node);
    reindex();
    matches_.clear();
    at_ = -1;
    return makeItem(parent, into->children.back());
}

void PathTreeView::setNodeText(QTreeWidgetItem* item, const QString& text) {
    if (!item) return;
    item->setText(0, text);
    if (data_)
        if (org::TreeNode* n = org::findNode(*data_, item->data(0, IdRole).toLongLong()))
            n->text = text;
}

void PathTreeView::forgetItems(const org::TreeNode& node) {
    items_.remove(node.id);
    for (const org::TreeNode& c : node.children) forgetItems(c);
}

void PathTreeView::removeNode(QTreeWidgetItem* item) {
    if (!item) return;
    const qint64 id = item->data(0, IdRole).toLongLong();
    const qint64 parentId = parentOf_.value(id);
    if (data_) {
        if (org::TreeNode* parent = parentId ? org::findNode(*data_, parentId) : nullptr) {
            auto& kids = parent->children;
            const auto it = std::find_if(kids.begin(), kids.end(),
                                         [&](const org::TreeNode& n) { return n.id == id; });
            if (it != kids.end()) {
                forgetItems(*it);
                kids.erase(it);
            }
        } else if (data_->id == id) {
            data_.reset();
            items_.clear();
        }
    }
    delete item;
    reindex();
    matches_.clear();
    at_ = -1;
    showCount();
}

// --- search ---------------------------------------------------------------------------

void PathTreeView::runSearch() {
    matches_.clear();
    at_ = -1;
    moreMatches_ = false;
    const QString text = field_->text().trimmed();
    if (text.isEmpty() || !data_) {
        showCount();
        return;
    }
    struct Keyed {
        int order;
        int person;  // a post before the people on it
        Match match;
    };
    std::vector<Keyed> found;
    for (auto it = nodeById_.cbegin(); it != nodeById_.cend(); ++it)
        if (it.value()->text.contains(text, Qt::CaseInsensitive))
            found.push_back({orderOf_.value(it.key()), 0, {it.key(), 0, {}}});
    if (peopleDb_) {
        org::PeopleMatches people;
        guarded([&] {
            people = org::FindPeople(*peopleDb_, text, reach_, org::PeopleFields::NameAndNumber,
                                     kPeopleLimit);
        });
        for (const org::PersonMatch& p : people.rows) {
            // Only people on a post this tree shows can be pointed at.
            if (!orderOf_.contains(p.postId)) continue;
            found.push_back({orderOf_.value(p.postId),
                             1,
                             {p.postId, p.eId, QStringLiteral("%1 %2").arg(p.name, p.num)}});
        }
        moreMatches_ = people.truncated();
    }
    std::stable_sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
        return a.order != b.order ? a.order < b.order : a.person < b.person;
    });
    matches_.reserve(found.size());
    for (Keyed& k : found) matches_.push_back(std::move(k.match));
    if (matches_.empty())
        showCount();
    else
        goTo(0);
}

void PathTreeView::goTo(int index) {
    if (index < 0 || index >= int(matches_.size())) return;
    at_ = index;
    const Match m = matches_[index];
    QTreeWidgetItem* item = itemFor(m.nodeId);
    if (item && !mayLeave(indexFromItem(item))) {
        // Stays on the node with unsaved work; the hit is still the next one to go to.
        at_ = std::max(-1, index - 1);
        showCount();
        return;
    }
    // Saving may have shown the tree again: take the hit's item afresh.
    item = itemFor(m.nodeId);
    if (item) {
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
        setCurrentItem(item);
        scrollToItem(item);
    }
    showCount();
    if (item && m.eId) emit personFound(m.eId);
}

void PathTreeView::findNext() {
    // A tree shown again since the last search: search afresh.
    if (matches_.empty()) {
        if (!field_->text().trimmed().isEmpty()) runSearch();
        return;
    }
    goTo((at_ + 1) % int(matches_.size()));
}

void PathTreeView::findPrevious() {
    if (matches_.empty()) {
        if (!field_->text().trimmed().isEmpty()) runSearch();
        return;
    }
    const int n = int(matches_.size());
    goTo((at_ - 1 + n) % n);
}

void PathTreeView::showCount() {
    QString text, tip;
    if (!field_->text().trimmed().isEmpty()) {
        if (matches_.empty()) {
            text = tr("无匹配");
        } else {
            text = QStringLiteral("%1/%2%3")
                       .arg(at_ + 1)
                       .arg(matches_.size())
                       .arg(moreMatches_ ? QStringLiteral("+") : QString());
            // The tree shows the post; which of its people matched is said beside the count.
            if (at_ >= 0) tip = matches_[at_].who;
        }
    }
    if (moreMatches_) {
        if (!tip.isEmpty()) tip += QLatin1Char('\n');
        tip += tr("匹配的人员较多，只查看前 %1 人；请多输入几个字").arg(kPeopleLimit);
    }
    count_->setText(text);
    count_->setToolTip(tip);
}

void PathTreeView::focusSearch() {
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

bool PathTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) return QTreeWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QTreeWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    bool ours = false;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            ours = true;
            break;
        case Qt::Key_Escape:
            // With nothing typed, Esc is the window's (a dialog closes).
            ours = !field_->text().isEmpty();
            break;
        case Qt::Key_Down:
            ours = true;
            break;
        default:
            break;
    }
    if (!ours) return QTreeWidget::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::ShortcutOverride) return true;
    switch (key->key()) {
        case Qt::Key_Escape:
            field_->clear();
            break;
        case Qt::Key_Down:
            setFocus(Qt::TabFocusReason);
            break;
        default:
            if (key->key() == Qt::Key_F3 && shift)
                findPrevious();
            else
                findNext();
            break;
    }
    return true;
}

void PathTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        (event->modifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void PathTreeView::focusInEvent(QFocusEvent* event) {
    focusByClick_ = event->reason() == Qt::MouseFocusReason;
    QTreeWidget::focusInEvent(event);
}

void PathTreeView::mousePressEvent(QMouseEvent* event) {
    const bool focusByClick = std::exchange(focusByClick_, false);
    pressRefused_ = false;
    const QModelIndex to = indexAt(event->position().toPoint());
    if (!mayLeave(to)) {
        // The node stays, and so does the cursor in the field the user was typing in.
        pressRefused_ = true;
        if (focusByClick && focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void PathTreeView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging over the rows moves the current node too.
    if (pressRefused_ && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex to = indexAt(event->position().toPoint());
        if (!mayLeave(to)) {
            pressRefused_ = true;
            event->accept();
            return;
        }
    }
    QTreeWidget::mouseMoveEvent(event);
}

void PathTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (std::exchange(pressRefused_, false)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

QModelIndex PathTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QPersistentModelIndex to = QTreeWidget::moveCursor(action, modifiers);
    if (!mayLeave(to)) return currentIndex();
    // Saving may have shown the tree again: then move from where the view is now.
    return to.isValid() ? QModelIndex(to) : QTreeWidget::moveCursor(action, modifiers);
}

void PathTreeView::keyboardSearch(const QString& search) {
    // Typing on the tree types into the search field, which finds beyond the rows shown.
    if (search.trimmed().isEmpty()) return;
    field_->setFocus(Qt::OtherFocusReason);
    field_->setText(search);
    runSearch();
}

void PathTreeView::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    installFindShortcut();
}

// Ctrl+F belongs to the window (the dialog, or the child window inside the main window), not
// to the tree: one shortcut per window, which goes to the tree the user was last in, or the
// first one shown. A window that finds in a list of its own with Ctrl+F keeps the key there;
// the tree then takes it only while the cursor is in the tree.
void PathTreeView::installFindShortcut() {
    QWidget* host = this;
    while (host->parentWidget() && !host->isWindow() &&
           !qobject_cast<QMdiSubWindow*>(host->parentWidget()))
        host = host->parentWidget();
    if (host == this || host->property("zeltaTreeFind").toBool() ||
        property("zeltaTreeFind").toBool())
        return;
    const QKeySequence key(QKeySequence::Find);
    bool windowHasItsOwn = false;
    for (const QShortcut* other : host->findChildren<QShortcut*>())
        if (other->key() == key && !other->property("zeltaTreeFind").toBool()) windowHasItsOwn = true;
    QWidget* owner = windowHasItsOwn ? static_cast<QWidget*>(this) : host;
    owner->setProperty("zeltaTreeFind", true);
    auto* find = new QShortcut(key, owner);
    find->setProperty("zeltaTreeFind", true);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    QPointer<QWidget> where(owner);
    connect(find, &QShortcut::activated, owner, [where] {
        if (!where) return;
        if (auto* self = qobject_cast<PathTreeView*>(where.data())) {
            self->focusSearch();
            return;
        }
        const auto trees = where->findChildren<PathTreeView*>();
        PathTreeView* pick = nullptr;
        QWidget* focus = where->focusWidget();
        for (PathTreeView* t : trees) {
            if (!t->isVisible()) continue;
            if (focus && (focus == t || t->isAncestorOf(focus))) {
                pick = t;
                break;
            }
            if (!pick) pick = t;
        }
        if (pick) pick->focusSearch();
    });
}

}  // namespace zelta::widgets
