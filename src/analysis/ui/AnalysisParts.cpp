/*
 * Builds the widgets the analysis windows share and the helpers that turn their state into run
 * arguments and run answers into messages. Builders hand back the inner widgets a window needs
 * later (tree, tabs, report button, order group) through reference out-parameters and return the
 * enclosing box. layOutAnalysisWindow then stacks those boxes into a left column beside the
 * result. selectedProject and orderOf feed the statistics runs, and reportNotice turns an Answer's
 * notice into a dialog. Employee picking goes through a replaceable hook kept in a function-local
 * static.
 */
#include "analysis/ui/AnalysisParts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Session.h"
#include "widgets/PathTreeView.h"
#include "widgets/ProjectList.h"
#include "widgets/Prompter.h"

namespace zelta::analysis {

namespace {

// A function-local static, created on first use; while it is empty pickEmployee opens the dialog.
EmployeePicker& pickerHook() {
    static EmployeePicker hook;
    return hook;
}

}  // namespace

// Read from the session on each call, so a window gets the user logged in when it is built.
Viewer currentViewer() {
    return {app::Session::currentUserId(), app::Session::currentDataScope()};
}

ProjectPanel makeProjectPanel(db::Database& db, bool ticks, QWidget* parent) {
    ProjectPanel p;
    p.box = new QGroupBox(QObject::tr("考核项目列表"), parent);
    p.list = new QTreeWidget(p.box);
    widgets::FillProjectList(p.list, db);
    p.list->setHeaderLabels({QObject::tr("考核项目名称"), QObject::tr("起始时间"),
                             QObject::tr("结束时间"), QObject::tr("编号")});
    // Hidden only from view; selectedProject still reads the id text from this column.
    p.list->hideColumn(widgets::ProjectColId);
    p.list->setSelectionMode(QAbstractItemView::SingleSelection);
    p.list->header()->setSectionResizeMode(widgets::ProjectColName, QHeaderView::Stretch);
    p.list->header()->setStretchLastSection(false);
    p.list->header()->setSectionResizeMode(widgets::ProjectColBegin, QHeaderView::ResizeToContents);
    p.list->header()->setSectionResizeMode(widgets::ProjectColEnd, QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(p.box);
    layout->addWidget(p.list);
    if (ticks) {
        p.checkAll =
            new QPushButton(QIcon(QStringLiteral(":/icons/flow.svg")), QObject::tr("全 选"), p.box);
        p.uncheckAll = new QPushButton(QObject::tr("全 清"), p.box);
        p.checkAll->setToolTip(QObject::tr("选中全部考核项目"));
        p.uncheckAll->setToolTip(QObject::tr("取消全部选中"));
        QTreeWidget* list = p.list;
        // Connected with the list as context, so the connections end when the list is destroyed.
        QObject::connect(p.checkAll, &QPushButton::clicked, list,
                         [list] { widgets::CheckAllItems(list); });
        QObject::connect(p.uncheckAll, &QPushButton::clicked, list,
                         [list] { widgets::UncheckAllItems(list); });
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(p.checkAll);
        row->addWidget(p.uncheckAll);
        layout->addLayout(row);
    } else {
        // Clearing the check-state data removes the tick boxes, leaving plain single selection.
        for (int i = 0; i < p.list->topLevelItemCount(); ++i)
            p.list->topLevelItem(i)->setData(widgets::ProjectColName, Qt::CheckStateRole,
                                             QVariant());
    }
    return p;
}

std::optional<std::pair<qint64, QString>> selectedProject(const QTreeWidget* list) {
    const QList<QTreeWidgetItem*> items = list->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    // Only the first selected item counts; an id text that does not parse gives 0.
    return std::make_pair(items.first()->text(widgets::ProjectColId).toLongLong(),
                          items.first()->text(widgets::ProjectColName));
}

QGroupBox* makeOrgTreeBox(db::Database& db, const Viewer& viewer, bool showPosts,
                          const QString& caption, widgets::PathTreeView*& tree, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    tree = new widgets::PathTreeView(org::TreeKind::Org, box);
    // With posts shown, people search is turned on as well; the loaded tree is limited to the
    // viewer's scope and id.
    if (showPosts) tree->enablePeopleSearch(db);
    tree->showTree(org::LoadScopedOrgTree(db, showPosts, viewer.scope, viewer.eId));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(tree);
    return box;
}

QGroupBox* makeEmployeeChooser(const QString& caption, QLineEdit*& name, QToolButton*& pick,
                               QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    name = new QLineEdit(box);
    // Read-only: the name is set only by the window after picking.
    name->setReadOnly(true);
    pick = new QToolButton(box);
    pick->setIcon(QIcon(QStringLiteral(":/icons/staff.svg")));
    pick->setToolTip(QObject::tr("人员选择"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(name, 1);
    row->addWidget(pick);
    return box;
}

QGroupBox* makeResultBox(const QString& caption, QTabWidget*& tabs, QPushButton*& report,
                         QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    tabs = new QTabWidget(box);
    report = makeReportButton(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(report);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    return box;
}

void layOutAnalysisWindow(QWidget* window, const std::vector<std::pair<QWidget*, int>>& left,
                          QWidget* right) {
    auto* column = new QWidget(window);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    // A null part adds empty stretch with its factor instead of a widget.
    for (const auto& [part, stretch] : left) {
        if (part)
            columnLayout->addWidget(part, stretch);
        else
            columnLayout->addStretch(stretch);
    }
    auto* split = new QSplitter(window);
    split->addWidget(column);
    split->addWidget(right);
    // Only the right pane takes extra width when the window grows; 340 and 900 are the starting
    // widths of the two panes.
    split->setStretchFactor(1, 1);
    split->setSizes({340, 900});
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(split);
}

QGroupBox* makeOrderBox(QButtonGroup*& group, QWidget* parent) {
    auto* box = new QGroupBox(QObject::tr("排列顺序"), parent);
    group = new QButtonGroup(box);
    auto* up = new QRadioButton(QObject::tr("升序排列"), box);
    auto* down = new QRadioButton(QObject::tr("降序排列"), box);
    // Ids 0 and 1 are what orderOf reads back.
    group->addButton(up, 0);
    group->addButton(down, 1);
    up->setChecked(true);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(up);
    layout->addWidget(down);
    layout->addStretch();
    return box;
}

SortOrder orderOf(const QButtonGroup* group) {
    // Any id but 1, including -1 when nothing is checked, means ascending.
    return group->checkedId() == 1 ? SortOrder::Descending : SortOrder::Ascending;
}

QPushButton* makeReportButton(QWidget* parent) {
    auto* b = new QPushButton(QObject::tr("报 表"), parent);
    b->setEnabled(false);
    b->setToolTip(QObject::tr("预览、打印当前结果的报表"));
    return b;
}

QTableWidget* makeResultGrid(const QStringList& titles, QWidget* parent) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setMinimumSectionSize(80);
    return grid;
}

void setGridRows(QTableWidget* grid, const std::vector<QStringList>& rows) {
    // Dropping to 0 rows first deletes the old items before the new row count is set.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Cells beyond the grid's columns are ignored, and a short row leaves its remaining cells
        // empty.
        for (int c = 0; c < rows[r].size() && c < grid->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            bool numeric = false;
            // Text that parses as a number, such as "85.5", is right-aligned; empty text does not
            // parse.
            rows[r][c].toDouble(&numeric);
            if (numeric) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
    // Set again after the resize so the last column still fills the width.
    grid->horizontalHeader()->setStretchLastSection(true);
}

QString twoDecimals(double v) {
    // 3.456 gives "3.46".
    return QString::number(v, 'f', 2);
}

QString plainNumber(double v) {
    // Up to twelve significant digits with no trailing zeros: 85.50 gives "85.5" and 90 gives
    // "90".
    return QString::number(v, 'g', 12);
}

bool reportNotice(org::Notice notice, const QString& message) {
    switch (notice) {
        case org::Notice::None:
            return true;
        // Info still counts as a result: the message is shown and the caller keeps its rows.
        case org::Notice::Info:
            widgets::ShowInfo(message);
            return true;
        case org::Notice::Warning:
            widgets::ShowWarning(message);
            return false;
        case org::Notice::Error:
            widgets::ShowError(message);
            return false;
    }
    // Reached only by a value outside the four handled cases.
    return false;
}

std::optional<widgets::PickedEmployee> pickEmployee(db::Database& db, const Viewer& viewer,
                                                    QWidget* parent) {
    // A set hook replaces the dialog entirely.
    if (pickerHook()) return pickerHook()(db, viewer, parent);
    return widgets::PickEmployee(db, viewer.scope, viewer.eId, parent);
}

void setEmployeePicker(EmployeePicker picker) {
    // Moving in an empty function brings the dialog back.
    pickerHook() = std::move(picker);
}

}  // namespace zelta::analysis
