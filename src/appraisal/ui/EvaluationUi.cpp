/*
 * Builds the widgets that the evaluation and final correction windows share, together with the
 * handling of the left-hand tree. fillWorkTree stores each table's id on its node under kIdRole,
 * and workNodeId and selectWorkNode read that same role back. As a result, the root and branch
 * nodes read as 0 and are never selected by id. layOutWorkWindow puts the tree above the grade
 * reference list on the left and the caller's panel on the right. openMemoField and
 * closeWorkWindow let a window open a memo for editing and close itself, whether or not it sits in
 * an MDI child window.
 */
#include "appraisal/ui/EvaluationUi.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QObject>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appraisal/EvaluationTables.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::appraisal {

namespace {
// A private role above Qt::UserRole, so the stored id never clashes with the text the node shows.
constexpr int kIdRole = Qt::UserRole + 1;
}

QLineEdit* readOnlyEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // Click focus keeps the Tab key from stopping on fields that cannot be typed into.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QGroupBox* framed(const QString& title, QWidget* content, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(content);
    return g;
}

QTreeWidget* newGradeList(QWidget* parent) {
    auto* grades = new QTreeWidget(parent);
    grades->setRootIsDecorated(false);
    grades->setHeaderLabels({QObject::tr("分档名称"), QObject::tr("该档最低分数"),
                             QObject::tr("该档最高分数"), QObject::tr("达标说明")});
    grades->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grades;
}

// Empties the list first so that a reload never doubles its rows, and empties it again on a
// database error so that no partial list remains. An empty template leaves the list empty and
// shows an info message.
void LoadGradeReference(db::Database& db, QTreeWidget* list) {
    list->clear();
    try {
        const auto rows = LoadGradeReference(db);
        for (const GradeReferenceRow& g : rows)
            new QTreeWidgetItem(list,
                                {g.name, QString::number(g.min), QString::number(g.max), g.say});
        if (rows.empty()) widgets::ShowInfo(QObject::tr("分档摸板设置有误！"));
    } catch (const db::DbError& e) {
        list->clear();
        widgets::ShowError(QObject::tr("属性表载入失败：") + e.text());
    }
}

void fillWorkTree(QTreeWidget* tree, const QString& rootCaption, const TreeNodes& units,
                  const TreeNodes& employees) {
    auto* root = new QTreeWidgetItem(tree, {rootCaption});
    const auto branch = [&](const QString& caption, const TreeNodes& nodes) {
        if (nodes.empty()) return;
        auto* b = new QTreeWidgetItem(root, {caption});
        for (const auto& [text, id] : nodes)
            (new QTreeWidgetItem(b, {text}))->setData(0, kIdRole, id);
    };
    branch(QObject::tr("机构考核表"), units);
    branch(QObject::tr("员工考核表"), employees);
    tree->expandAll();
}

// A null item gives 0, and so does a node with no kIdRole data, because an empty variant converts
// to 0.
qint64 workNodeId(const QTreeWidgetItem* item) {
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

bool selectWorkNode(QTreeWidget* tree, qint64 id) {
    // An id of 0 or below is refused at once, since 0 would otherwise match the root or a branch.
    if (id <= 0) return false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (workNodeId(*it) == id) {
            tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void layOutWorkWindow(QWidget* window, QTreeWidget* tree, QTreeWidget* grades, QWidget* right) {
    auto* left = new QSplitter(Qt::Vertical, window);
    left->addWidget(tree);
    left->addWidget(framed(QObject::tr("考核分档(参考)"), grades, window));
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal, window);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Initial widths are 270 for the left side and 900 for the right side. Extra room goes to the
    // right panel through its stretch factor.
    split->setSizes({270, 900});
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(split);
}

void openMemoField(QPlainTextEdit* memo, const QString& heading, QWidget* parent) {
    // A read-only memo is passed an empty save function, so the memo window has nothing to write
    // back through. An editable one gets a function that puts the text back into the memo and
    // reports success.
    const bool readOnly = memo->isReadOnly();
    widgets::TfrmShowMemo::SaveFunction save;
    if (!readOnly)
        save = [memo](const QString& t) {
            memo->setPlainText(t);
            return true;
        };
    widgets::ShowMemoField(memo->toPlainText(), readOnly, heading, save, parent);
}

void closeWorkWindow(QWidget* window) {
    // When the window lives inside an MDI sub-window, closing the sub-window closes the frame
    // together with the window. Otherwise the window closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

}  // namespace zelta::appraisal
