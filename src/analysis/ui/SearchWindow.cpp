/*
 * Builds a read-only results window for one unit or one employee in a chosen project. The left
 * side picks the project and the object; the right side shows the object's final figures, its
 * tables, the chosen table's figures and that table's items. A query loads the object row,
 * showObject fills its fields and lists its tables, and selecting a table loads it through
 * ListView1Change and showTable. Each figure widget is recorded in fields_ with its column name,
 * its kind and whether it belongs to the object or the table, so showFields can refill either
 * group from object_ or table_.table. Memo fields and item cells open their full text on double
 * click.
 */
#include "analysis/ui/SearchWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/DoubleClickFilter.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmEDCShow.h"
#include "widgets/TfrmPerNote.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::analysis {

namespace {

// These are the tables list's columns; the id column is hidden and holds the table id as text,
// which ListView1Change reads back.
enum TableListColumn { TableColName, TableColPower, TableColId };

}  // namespace

SearchWindow::SearchWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent)
    : QWidget(parent), db_(db), viewer_(viewer), target_(target) {
    const bool unit = target == Target::Unit;
    setWindowTitle(unit ? tr("组织机构考核明细") : tr("员工考核明细"));

    // Left: the project, the object, "查 询".
    projects_ = makeProjectPanel(db, false, this);
    // Each entry pairs a left-side widget with its stretch factor for layOutAnalysisWindow.
    std::vector<std::pair<QWidget*, int>> left{{projects_.box, 2}};
    if (unit) {
        left.push_back({makeOrgTreeBox(db, viewer, false, tr("组织机构列表"), tree_, this), 3});
    } else {
        // The employee is chosen through a dialog rather than a tree, and SpeedButton4Click stores
        // the chosen id in eId_.
        left.push_back({makeEmployeeChooser(tr("选择要查询的员工"), eName_, pick_, this), 0});
        left.push_back({nullptr, 1});
        connect(pick_, &QToolButton::clicked, this, &SearchWindow::SpeedButton4Click);
    }
    query_ = new QPushButton(tr("查 询"), this);
    query_->setDefault(true);
    left.push_back({query_, 0});

    // The object's final figures.
    auto* objectBox = new QGroupBox(tr("考核对象结果"), this);
    auto* og = new QGridLayout(objectBox);
    // The unit and employee windows label the same EO_AdminEditMemo column differently, and that
    // label is also used as the full-text window's heading.
    const QString editNote = unit ? tr("最终修正描述") : tr("最终修正说明");
    // The object name comes from O_Name on a unit row and from E_Name on an employee row; every
    // other object field reads the same EO_ column for both targets.
    addField(og, 0, 0, tr("考核对象名称"),
             unit ? QStringLiteral("O_Name") : QStringLiteral("E_Name"), Kind::Text, false);
    addField(og, 0, 2, tr("本考核是否完整"), QStringLiteral("EO_EndFlag"), Kind::Flag, false);
    addField(og, 1, 0, tr("最终自评分"), QStringLiteral("EO_SelfSum"), Kind::Number, false);
    addField(og, 1, 2, tr("最终主评分"), QStringLiteral("EO_AdminSum"), Kind::Number, false);
    addField(og, 2, 0, tr("最终修正分"), QStringLiteral("EO_AdminEdit"), Kind::Number, false);
    addField(og, 2, 2, tr("最终修正人"), QStringLiteral("EO_AdminName"), Kind::Text, false);
    addField(og, 3, 0, editNote, QStringLiteral("EO_AdminEditMemo"), Kind::Memo, false, editNote);
    addField(og, 3, 2, tr("是否一票否决"), QStringLiteral("EO_IfOneNo"), Kind::Flag, false);
    addField(og, 4, 0, tr("否决原因"), QStringLiteral("EO_OneNoMemo"), Kind::Memo, false,
             tr("一票否决原因"));
    addField(og, 4, 2, tr("最终得分"), QStringLiteral("EO_Sum"), Kind::Number, false);
    addField(og, 5, 0, tr("结果评价"), QStringLiteral("EO_CMDName"), Kind::Text, false);
    addField(og, 5, 2, tr("考核结果总体评价"), QStringLiteral("EO_Judge"), Kind::Memo, false,
             tr("考核结果总体评价"));
    og->setColumnStretch(1, 1);
    og->setColumnStretch(3, 1);

    // The object's tables and the chosen table's figures.
    tables_ = new QTreeWidget(this);
    tables_->setColumnCount(3);
    tables_->setHeaderLabels({tr("考核表名称"), tr("所占权重"), QString()});
    tables_->hideColumn(TableColId);
    tables_->setRootIsDecorated(false);
    tables_->header()->setSectionResizeMode(TableColName, QHeaderView::Stretch);
    tables_->header()->setStretchLastSection(false);
    auto* tableBox = new QGroupBox(tr("考核表"), this);
    auto* tg = new QGridLayout(tableBox);
    addField(tg, 0, 0, tr("考核表名称"), QStringLiteral("ET_Name"), Kind::Text, true);
    addField(tg, 0, 2, tr("表分值"), QStringLiteral("ET_NowTotal"), Kind::Number, true);
    addField(tg, 1, 0, tr("该表自评人"), QStringLiteral("ET_AcceptName"), Kind::Text, true);
    addField(tg, 1, 2, tr("自评得分"), QStringLiteral("ET_SelfSum"), Kind::Number, true);
    addField(tg, 2, 0, tr("该表主评人"), QStringLiteral("ET_AdminName"), Kind::Text, true);
    addField(tg, 2, 2, tr("主评得分"), QStringLiteral("ET_AdminSum"), Kind::Number, true);
    addField(tg, 3, 0, tr("修正分数"), QStringLiteral("ET_Modify"), Kind::Number, true);
    addField(tg, 3, 2, tr("该表最终考核得分"), QStringLiteral("ET_Sum"), Kind::Number, true);
    addField(tg, 4, 0, tr("修正描述"), QStringLiteral("ET_ModifyMemo"), Kind::Memo, true,
             tr("修正描述"));
    addField(tg, 4, 2, tr("自评总结"), QStringLiteral("ET_SelfIdea"), Kind::Memo, true,
             tr("自评总结"));
    addField(tg, 5, 0, tr("主评意见"), QStringLiteral("ET_AdminIdea"), Kind::Memo, true,
             tr("主评意见"));
    per_ = new QPushButton(tr("绩效信息跟踪"), tableBox);
    interview_ = new QPushButton(tr("绩 效 面 谈"), tableBox);
    // Both buttons stay disabled until a table row is open; showTable enables them.
    per_->setEnabled(false);
    interview_->setEnabled(false);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addStretch();
    tableButtons->addWidget(per_);
    tableButtons->addWidget(interview_);
    tg->addLayout(tableButtons, 5, 2, 1, 2);
    tg->setColumnStretch(1, 1);
    tg->setColumnStretch(3, 1);
    auto* middle = new QSplitter(this);
    middle->addWidget(tables_);
    middle->addWidget(tableBox);
    middle->setStretchFactor(1, 1);
    middle->setSizes({260, 700});

    // The chosen table's items.
    items_ = makeResultGrid({tr("考核指标"), tr("指标权重"), tr("主评打分"), tr("主评得分"),
                             tr("自评打分"), tr("自评得分"), tr("标度查看")},
                            this);

    auto* right = new QSplitter(Qt::Vertical, this);
    right->addWidget(objectBox);
    right->addWidget(middle);
    right->addWidget(items_);
    right->setStretchFactor(2, 1);

    layOutAnalysisWindow(this, left, right);

    connect(query_, &QPushButton::clicked, this, &SearchWindow::dxButton1Click);
    connect(tables_, &QTreeWidget::itemSelectionChanged, this, &SearchWindow::ListView1Change);
    connect(per_, &QPushButton::clicked, this, &SearchWindow::PerCmdClick);
    connect(interview_, &QPushButton::clicked, this, &SearchWindow::InterviewCmdClick);
    // The scales column holds buttons that handle their own clicks, so only the other columns open
    // the item text.
    connect(items_, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != ColScales) AdminGridDblClick(row);
    });
    widgets::ImeSwitcher::stamp(this);
    // Starting with no object clears every field and, through ListView1Change, disables the table
    // buttons.
    showObject(std::nullopt);
}

// Makes the caption and the widget for one figure in two adjacent grid columns and records them in
// fields_. The widget follows kind: a check box for Flag, a read-only plain text box for Memo, and
// a read-only line edit for Number and Text. showFields casts the widget according to this
// pairing, so both places must change together.
void SearchWindow::addField(QGridLayout* grid, int row, int col, const QString& label,
                            const QString& column, Kind kind, bool ofTable,
                            const QString& heading) {
    QWidget* w = nullptr;
    switch (kind) {
        case Kind::Flag: {
            auto* box = new QCheckBox(grid->parentWidget());
            box->setAttribute(Qt::WA_TransparentForMouseEvents);  // shown, never changed
            box->setFocusPolicy(Qt::NoFocus);
            w = box;
            break;
        }
        case Kind::Memo: {
            auto* memo = new QPlainTextEdit(grid->parentWidget());
            memo->setReadOnly(true);
            memo->setMaximumHeight(54);
            memo->setToolTip(tr("双击查看全文"));
            // The heading is captured by value, so the full-text window shows the heading given
            // here.
            widgets::DoubleClickFilter::install(memo->viewport(), [this, memo, heading] {
                widgets::ShowMemoField(memo->toPlainText(), true, heading, {}, this);
            });
            w = memo;
            break;
        }
        default: {
            auto* edit = new QLineEdit(grid->parentWidget());
            edit->setReadOnly(true);
            w = edit;
            break;
        }
    }
    auto* caption = new QLabel(label, grid->parentWidget());
    caption->setBuddy(w);
    grid->addWidget(caption, row, col);
    grid->addWidget(w, row, col + 1);
    fields_.push_back({column, kind, w, ofTable});
}

// Looks a field up by column name, ignoring case, and returns nullptr when none was added; if a
// column was added twice, the first match is returned.
QWidget* SearchWindow::fieldWidget(const QString& column) const {
    for (const Field& f : fields_)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return f.widget;
    return nullptr;
}

void SearchWindow::showFields(bool ofTable) {
    // ofTable picks the group: table fields read the open table's row and object fields the object
    // row. When the row is absent, text and numbers are blanked and flags unchecked.
    const std::optional<db::Row>& row = ofTable ? table_.table : object_;
    for (const Field& f : fields_) {
        if (f.ofTable != ofTable) continue;
        switch (f.kind) {
            case Kind::Flag:
                static_cast<QCheckBox*>(f.widget)->setChecked(row && row->flag(f.column));
                break;
            case Kind::Memo:
                static_cast<QPlainTextEdit*>(f.widget)->setPlainText(row ? row->text(f.column)
                                                                         : QString());
                break;
            case Kind::Number:
                static_cast<QLineEdit*>(f.widget)->setText(row ? plainNumber(row->number(f.column))
                                                               : QString());
                break;
            case Kind::Text:
                static_cast<QLineEdit*>(f.widget)->setText(row ? row->text(f.column) : QString());
                break;
        }
    }
}

void SearchWindow::SpeedButton4Click() {
    // A cancelled pick leaves the previous name and eId_ unchanged.
    if (const auto picked = pickEmployee(db_, viewer_, this)) {
        eId_ = picked->eId;
        eName_->setText(picked->name);
    }
}

// With no project selected or no tree node, the click does nothing; an employee query with no
// employee picked (eId_ still 0) shows a warning instead. A database error is shown and the
// previous results stay on screen, as they also do when reportAnswer returns false.
void SearchWindow::dxButton1Click() {
    const auto project = selectedProject(projects_.list);
    if (!project) return;
    Answer<std::optional<db::Row>> answer;
    try {
        if (target_ == Target::Unit) {
            const auto node = tree_->currentNode();
            if (!node) return;
            answer = LoadUnitResult(db_, viewer_, project->first, node->id);
        } else {
            if (eId_ == 0) {
                widgets::ShowWarning(tr("请选择要查询的员工！"));
                return;
            }
            answer = LoadEmployeeResult(db_, viewer_, project->first, eId_);
        }
    } catch (const db::DbError& e) {
        widgets::ShowError(e.text());
        return;
    }
    if (!reportAnswer(answer)) return;
    showObject(answer.value);
}

void SearchWindow::showObject(std::optional<db::Row> row) {
    // Setting the object also reloads the tables list from its EO_ID; the new items start
    // unselected, and the ListView1Change call at the end refreshes the table side to match.
    object_ = std::move(row);
    showFields(false);
    tables_->clear();
    if (object_) {
        for (const ObjectTable& t : ListObjectTables(db_, object_->id(QStringLiteral("EO_ID")))) {
            auto* item = new QTreeWidgetItem(
                tables_, {t.name, QString::number(t.power), QString::number(t.etId)});
            item->setIcon(TableColName, QIcon(QStringLiteral(":/icons/design.svg")));
            item->setTextAlignment(TableColPower, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    ListView1Change();
}

void SearchWindow::ListView1Change() {
    const QList<QTreeWidgetItem*> sel = tables_->selectedItems();
    if (sel.isEmpty()) {
        // An empty TableResult has no table row, so the table fields are blanked and the two table
        // buttons are disabled.
        showTable({});
        return;
    }
    // The table id is read back from the hidden column's text.
    showTable(LoadTableResult(db_, viewer_, sel.first()->text(TableColId).toLongLong()));
}

void SearchWindow::showTable(TableResult table) {
    table_ = std::move(table);
    showFields(true);
    std::vector<QStringList> rows;
    for (const db::Row& r : table_.items)
        rows.push_back({r.text(QStringLiteral("ED_ExamContent")),
                        plainNumber(r.number(QStringLiteral("ED_Point"))),
                        plainNumber(r.number(QStringLiteral("ED_AdminRight"))),
                        plainNumber(r.number(QStringLiteral("ED_AdminPoint"))),
                        plainNumber(r.number(QStringLiteral("ED_SelfRight"))),
                        plainNumber(r.number(QStringLiteral("ED_SelfPoint")))});
    setGridRows(items_, rows);
    // Adds one button per row in the scales column; each captures its row index, which the handler
    // checks against table_.items before using it.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* b = new QPushButton(tr("标度查看"), items_);
        connect(b, &QPushButton::clicked, this, [this, r] { AdminGridColumns6EditButtonClick(r); });
        items_->setCellWidget(r, ColScales, b);
    }
    // The item text takes the spare width; the button column stays narrow.
    items_->horizontalHeader()->setStretchLastSection(false);
    items_->horizontalHeader()->setSectionResizeMode(ColContent, QHeaderView::Stretch);
    items_->setColumnWidth(ColScales, 90);
    // The performance notes and interview buttons act on the open table row, so they are enabled
    // only while one is loaded.
    const bool open = table_.table.has_value();
    per_->setEnabled(open);
    interview_->setEnabled(open);
}

void SearchWindow::PerCmdClick() {
    if (!table_.table) return;
    // The result windows only read: no commands, not even the remark.
    widgets::ShowPerformanceNotes(db_, table_.table->id(QStringLiteral("ET_ID")), viewer_.eId, 1, 1,
                                  this);
}

void SearchWindow::InterviewCmdClick() {
    if (!table_.table) return;
    widgets::ShowMemoField(table_.table->text(QStringLiteral("ET_Interview")), true,
                           tr("绩效面谈(记录)"), {}, this);
}

void SearchWindow::AdminGridDblClick(int row) {
    // A row index outside the loaded items is ignored.
    if (row < 0 || row >= static_cast<int>(table_.items.size())) return;
    widgets::ShowMemoField(table_.items[row].text(QStringLiteral("ED_ExamContent")), true,
                           tr("考核指标"), {}, this);
}

void SearchWindow::AdminGridColumns6EditButtonClick(int row) {
    if (row < 0 || row >= static_cast<int>(table_.items.size())) return;
    // The scales are looked up by the item's ED_ID.
    widgets::ShowItemScales(db_, table_.items[row].id(QStringLiteral("ED_ID")), this);
}

}  // namespace zelta::analysis
