/*
 * Builds a dialog for choosing one employee. The left tree shows the organization as the given
 * data scope allows, and the right table lists staff either of a loaded tree node or of a live
 * search limited to the scope's reach. Both paths fill the same StaffListModel through open(), and
 * updateButtons() then recomputes the count and which buttons are enabled. ChooseClick() stores
 * the current row's id and name in picked_ and accepts the dialog. PickEmployee() runs the dialog
 * modally and returns picked_, which stays empty when the dialog is left without a choice.
 */
#include "widgets/EmployeePicker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Session.h"
#include "org/OrgPeople.h"
#include "org/StaffListModel.h"
#include "widgets/Guarded.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmEmpFilter.h"
#include "widgets/WaitCursor.h"

namespace zelta::widgets {

namespace {

// The staff list's columns under the picker's own headings.
class PickerHeadings : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display heading of the Name column is replaced; every other section, orientation
    // and role passes through to the staff list unchanged.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            section == org::StaffListModel::Name)
            return QObject::tr("员工姓名");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

}  // namespace

// Delegates to the full constructor with the signed-in session's data scope and user id.
TfrmEmpSel::TfrmEmpSel(db::Database& db, QWidget* parent)
    : TfrmEmpSel(db, app::Session::currentDataScope(), app::Session::currentUserId(), parent) {}

TfrmEmpSel::TfrmEmpSel(db::Database& db, int dataScope, qint64 userId, QWidget* parent)
    : QDialog(parent), db_(db), model_(new org::StaffListModel(db, this)) {
    setWindowTitle(tr("人员选择"));
    tree_ = new PathTreeView(org::TreeKind::Org, this);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("peopleSearch"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(tr("输入姓名、员工编号、部门或岗位的一部分"));
    // The dialog filters the search box's keys, so Enter, the arrow keys and Escape act on the
    // list (see eventFilter).
    search_->installEventFilter(this);
    count_ = new QLabel(this);
    auto* proxy = new PickerHeadings(this);
    proxy->setSourceModel(model_);
    grid_ = new QTableView(this);
    grid_->setModel(proxy);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // 员工姓名, 性别, 员工编号, 所在部门, 所在岗位, 是否机构负责人.
    QHeaderView* h = grid_->horizontalHeader();
    const int order[] = {org::StaffListModel::Name, org::StaffListModel::Sex,
                         org::StaffListModel::Num,  org::StaffListModel::Dpt,
                         org::StaffListModel::Post, org::StaffListModel::Admin};
    // Each pass moves the column order[i] from wherever it currently sits to visual position i.
    // After six passes, the first six visual columns follow order whatever the model's own column
    // order is. For example, if Name sits at visual 3, the first pass moves it to 0.
    for (int i = 0; i < 6; ++i) h->moveSection(h->visualIndex(order[i]), i);
    grid_->setColumnHidden(org::StaffListModel::WorkPhone, true);
    grid_->setColumnHidden(org::StaffListModel::Email, true);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Widths from the rows on screen only: the list reads its rows a page at a time, and a
    // search that matches thousands must not read them all to size a column.
    h->setResizeContentsPrecision(0);
    h->setStretchLastSection(true);

    load_ = new QPushButton(tr("载 入"), this);
    choose_ = new QPushButton(tr("选 择"), this);
    filter_ = new QPushButton(tr("过 虑"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    // Without auto-default, no button becomes the dialog's default, so Enter in the search box is
    // left to eventFilter.
    for (QPushButton* b : {load_, choose_, filter_, cancel_}) b->setAutoDefault(false);

    auto* right = new QWidget(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(tr("查找人员:"), right));
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(count_);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(searchRow);
    rightLayout->addWidget(grid_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // Initial widths: 220 pixels for the tree and 560 for the list side. The stretch factor sends
    // any extra width to the list.
    split->setSizes({220, 560});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addStretch();
    for (QPushButton* b : {choose_, filter_, cancel_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(820, 520);

    // Moving to another tree node drops the open list, whether it came from a load or a search,
    // and re-enables Load only for a non-root node.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        closeList();
        updateButtons();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click loads only when Load is enabled, which is never on the root node.
        if (load_->isEnabled()) LoadClick();
    });
    connect(load_, &QPushButton::clicked, this, &TfrmEmpSel::LoadClick);
    connect(choose_, &QPushButton::clicked, this, &TfrmEmpSel::ChooseClick);
    connect(filter_, &QPushButton::clicked, this, &TfrmEmpSel::FilterClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this] { ChooseClick(); });
    connect(search_, &QLineEdit::textChanged, this, &TfrmEmpSel::SearchPeople);

    // A database failure here is shown and the dialog still opens. reach_ keeps its default value
    // if reachOfScope throws.
    guarded([&] {
        reach_ = org::reachOfScope(db_, dataScope, userId);
        tree_->showTree(org::LoadScopedOrgTree(db_, true, dataScope, userId));
    });
    // The dialog starts with no list open, so Choose and Filter stay disabled until a load or a
    // search.
    closeList();
    updateButtons();
    search_->setFocus();
}

void TfrmEmpSel::SearchPeople(const QString& text) {
    // Blank or whitespace-only text closes the list instead of searching.
    if (text.trimmed().isEmpty()) {
        closeList();
    } else {
        // The search is bounded by reach_, computed once at construction, not by the node selected
        // in the tree.
        const db::Outcome o = model_->open(org::StaffListSource::search(text, reach_));
        if (!o) ShowError(o.message);
        // The first match is made current, so Enter chooses it without moving to the grid.
        if (model_->rowCount() > 0) grid_->selectRow(0);
    }
    updateButtons();
}

bool TfrmEmpSel::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride is checked as well as KeyPress, so these keys are decided here before they
    // can act as shortcuts.
    if (watched == search_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool rows = model_->isOpen() && model_->rowCount() > 0;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter takes the person the search put first (or the one moved to).
                if (event->type() == QEvent::KeyPress && rows) ChooseClick();
                // On KeyPress, Return and Enter are always consumed, even with no rows to choose
                // from. The override event is let through.
                return event->type() == QEvent::KeyPress;
            case Qt::Key_Down:
            case Qt::Key_Up:
            case Qt::Key_PageDown:
            case Qt::Key_PageUp:
                // The arrows move through the list while the cursor stays in the field.
                if (event->type() == QEvent::KeyPress && rows) {
                    // Forwarding the key event to the table moves its current row while the
                    // keyboard focus stays in the search field.
                    QApplication::sendEvent(grid_, event);
                    return true;
                }
                break;
            case Qt::Key_Escape:
                // With text present, Escape clears the search, which closes the list through
                // textChanged, and is consumed. With the box already empty it falls through to the
                // normal handling.
                if (!search_->text().isEmpty()) {
                    event->accept();
                    if (event->type() == QEvent::KeyPress) search_->clear();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEmpSel::closeList() {
    model_->close();
}

void TfrmEmpSel::updateButtons() {
    // The count is empty while no list is open; twelve rows read "共 12 人".
    count_->setText(model_->isOpen() ? tr("共 %1 人").arg(model_->rowCount()) : QString());
    const auto node = tree_->currentNode();
    // The root node has no staff of its own to load.
    load_->setEnabled(node && !node->isRoot());
    const bool rows = model_->isOpen() && model_->rowCount() > 0;
    choose_->setEnabled(rows);
    filter_->setEnabled(rows);
}

void TfrmEmpSel::LoadClick() {
    const auto node = tree_->currentNode();
    if (!node || node->isRoot()) return;
    {
        // The wait cursor is scoped to this block, so it ends before the row selection and button
        // updates.
        WaitCursor wait;
        const db::Outcome o =
            model_->open(org::StaffListSource::ofNode(node->id, node->idClass, node->level));
        if (!o) ShowError(o.message);
    }
    if (model_->rowCount() > 0) grid_->selectRow(0);
    updateButtons();
}

void TfrmEmpSel::FilterClick() {
    // A filter narrows the open list, so it does nothing when no list is open. A cancelled filter
    // dialog leaves the list unchanged.
    if (!model_->isOpen()) return;
    TfrmEmpFilter dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    const db::Outcome o = model_->setFilter(dialog.filter());
    if (!o) ShowError(o.message);
    if (model_->rowCount() > 0) grid_->selectRow(0);
    updateButtons();
}

void TfrmEmpSel::ChooseClick() {
    const QModelIndex at = grid_->currentIndex();
    // With no open list or no current row nothing happens, and the dialog stays open.
    if (!model_->isOpen() || !at.isValid()) return;
    const qint64 eId = model_->employeeIdAt(at.row());
    // The name is read from the model's display data of the Name column, the same text the grid
    // shows.
    const QString name =
        model_->data(model_->index(at.row(), org::StaffListModel::Name), Qt::DisplayRole)
            .toString();
    picked_ = PickedEmployee{eId, name};
    accept();
}

std::optional<PickedEmployee> PickEmployee(db::Database& db, QWidget* parent) {
    TfrmEmpSel dialog(db, parent);
    // The exec() result is not needed: only ChooseClick sets picked_, so cancelling returns an
    // empty optional.
    dialog.exec();
    return dialog.picked();
}

std::optional<PickedEmployee> PickEmployee(db::Database& db, int dataScope, qint64 userId,
                                           QWidget* parent) {
    TfrmEmpSel dialog(db, dataScope, userId, parent);
    dialog.exec();
    return dialog.picked();
}

}  // namespace zelta::widgets
