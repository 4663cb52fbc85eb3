/*
 * Manages the appraisal projects: a tree lists them, an editor shows the selected project's name
 * and dates, two buttons start and end the current project, and a monitor asks progress questions
 * about it. Selecting a tree row runs EFTreeChange, which opens the project and shows it in
 * Browse; a user edit moves it to Edit, and N1 starts an Insert, which save or cancel ends.
 * LoadFlowState reads the current project and sets what the flow buttons and the monitor allow;
 * start and end reload both it and the editor. loading_ and signal blockers keep the change
 * handlers quiet while widgets are filled in code.
 */
#include "appraisal/ui/TfrmExamFlow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appraisal/CurrentProject.h"
#include "appraisal/ProjectProgress.h"
#include "appraisal/ui/TfrmCreNewExam.h"
#include "widgets/AutoBackup.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::appraisal {

namespace {

// Tree items carry the project id (0 on the root) and whether the project is the current one.
constexpr int kIdRole = Qt::UserRole;
constexpr int kCurrentRole = Qt::UserRole + 1;  // the current-project mark

// The current project shows the flow icon in bold; the others a plain page.
QIcon projectIcon(bool current) {
    return current ? QIcon(QStringLiteral(":/icons/flow.svg"))
                   : QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

TfrmExamFlow::TfrmExamFlow(db::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setWindowTitle(tr("考核流程管理"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/flow.svg")));
    resize(1000, 680);

    EFTree = new QTreeWidget(this);
    EFTree->setHeaderHidden(true);
    EFTree->setContextMenuPolicy(Qt::CustomContextMenu);
    EFTree->setMinimumWidth(220);
    treeMenu_ = new QMenu(this);
    N1 = treeMenu_->addAction(tr("添加考核项目"));
    N3 = treeMenu_->addAction(tr("删除考核项目"));
    treeMenu_->addSeparator();
    y1 = treeMenu_->addAction(tr("一键构建考核"));
    N1->setShortcut(QKeySequence(Qt::Key_Insert));
    N3->setShortcut(QKeySequence::Delete);
    for (QAction* a : {N1, N3, y1}) {
        // As widget shortcuts, Insert and Delete work only while the tree has focus.
        a->setShortcutContext(Qt::WidgetShortcut);
        EFTree->addAction(a);
    }

    // The edited project.
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setMaxLength(100);
    DBDateTimeEditEh1 = new widgets::NullableDateEdit(this);
    DBDateTimeEditEh2 = new widgets::NullableDateEdit(this);
    SaveCmd = new QPushButton(tr("保 存"), this);
    CancelCmd = new QPushButton(tr("取 消"), this);
    SaveCmd->setShortcut(QKeySequence::Save);
    auto* editBox = new QGroupBox(this);
    auto* form = new QFormLayout;
    form->addRow(tr("考核名称"), DBEdit1);
    form->addRow(tr("起始时间"), DBDateTimeEditEh1);
    form->addRow(tr("结束时间"), DBDateTimeEditEh2);
    auto* editButtons = new QHBoxLayout;
    editButtons->addStretch();
    editButtons->addWidget(SaveCmd);
    editButtons->addWidget(CancelCmd);
    auto* editLayout = new QVBoxLayout(editBox);
    editLayout->addLayout(form);
    editLayout->addLayout(editButtons);

    // The state of the flow: start, end, and the current project.
    BeginCmd = new QPushButton(tr("启 动"), this);
    EndCmd = new QPushButton(tr("结 束"), this);
    StateName = new QLabel(this);
    QFont stateFont = StateName->font();
    stateFont.setBold(true);
    StateName->setFont(stateFont);
    StateName->setWordWrap(true);
    PBar = new QProgressBar(this);
    PBar->hide();
    auto* flowBox = new QGroupBox(this);
    auto* flowLayout = new QVBoxLayout(flowBox);
    auto* flowButtons = new QHBoxLayout;
    flowButtons->addWidget(BeginCmd);
    flowButtons->addWidget(EndCmd);
    flowButtons->addStretch();
    flowLayout->addWidget(StateName);
    flowLayout->addLayout(flowButtons);
    flowLayout->addWidget(PBar);

    // The monitor.
    FlowBox = new QComboBox(this);
    FlowBox->addItems(ProgressQuestions());
    // Index -1 means no question; the handlers add 1 to the index to get the kind, so no question
    // is kind 0.
    FlowBox->setCurrentIndex(-1);
    FlowBox->setPlaceholderText(tr("请选择要查看的问题"));
    FlowBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LookCmd = new QPushButton(tr("查 看"), this);
    memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    LookRG = new QGroupBox(tr("查 看 详 细 情 况"), this);
    lookLayout_ = new QGridLayout(LookRG);
    lookButtons_ = new QButtonGroup(this);
    LookList = new QTableWidget(this);
    LookList->setShowGrid(true);
    LookList->setSelectionBehavior(QAbstractItemView::SelectRows);
    LookList->setSelectionMode(QAbstractItemView::SingleSelection);
    LookList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LookList->verticalHeader()->hide();
    LookList->horizontalHeader()->setStretchLastSection(true);
    auto* monitorBox = new QGroupBox(tr("考核流程监控"), this);
    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(FlowBox, 1);
    questionRow->addWidget(LookCmd);
    auto* monitorSplit = new QSplitter(Qt::Vertical, monitorBox);
    auto* detail = new QWidget(monitorSplit);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->addWidget(LookRG);
    detailLayout->addWidget(LookList, 1);
    monitorSplit->addWidget(memo);
    monitorSplit->addWidget(detail);
    monitorSplit->setStretchFactor(0, 2);
    monitorSplit->setStretchFactor(1, 3);
    auto* monitorLayout = new QVBoxLayout(monitorBox);
    monitorLayout->addLayout(questionRow);
    monitorLayout->addWidget(monitorSplit, 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(editBox, 3);
    top->addWidget(flowBox, 2);
    rightLayout->addLayout(top);
    rightLayout->addWidget(monitorBox, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(EFTree);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 760});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(EFTree, &QTreeWidget::currentItemChanged, this, &TfrmExamFlow::EFTreeChange);
    connect(EFTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { treeMenu_->popup(EFTree->viewport()->mapToGlobal(pos)); });
    connect(N1, &QAction::triggered, this, &TfrmExamFlow::N1Click);
    connect(N3, &QAction::triggered, this, &TfrmExamFlow::N3Click);
    connect(y1, &QAction::triggered, this, &TfrmExamFlow::y1Click);
    connect(SaveCmd, &QPushButton::clicked, this, &TfrmExamFlow::SaveCmdClick);
    connect(CancelCmd, &QPushButton::clicked, this, &TfrmExamFlow::CancelCmdClick);
    connect(BeginCmd, &QPushButton::clicked, this, &TfrmExamFlow::BeginCmdClick);
    connect(EndCmd, &QPushButton::clicked, this, &TfrmExamFlow::EndCmdClick);
    connect(FlowBox, &QComboBox::currentIndexChanged, this, &TfrmExamFlow::FlowBoxChange);
    connect(LookCmd, &QPushButton::clicked, this, &TfrmExamFlow::LookCmdClick);
    connect(lookButtons_, &QButtonGroup::idClicked, this, &TfrmExamFlow::LookRGClick);
    connect(DBEdit1, &QLineEdit::textEdited, this, &TfrmExamFlow::edited);
    connect(DBDateTimeEditEh1, &widgets::NullableDateEdit::valueChanged, this,
            &TfrmExamFlow::edited);
    connect(DBDateTimeEditEh2, &widgets::NullableDateEdit::valueChanged, this,
            &TfrmExamFlow::edited);

    widgets::ImeSwitcher::stamp(this);
    // closeProject runs first so the editor is disabled before the tree and flow state are loaded.
    FormCreate();
}

void TfrmExamFlow::FormCreate() {
    closeProject();
    LoadFlowState();
}

// The tree, then the current project, and what the buttons and the monitor allow with it.
void TfrmExamFlow::LoadFlowState() {
    ListProjectsIntoTree();
    std::optional<CurrentProject> current;
    widgets::guarded([&] { current = LoadCurrentProject(db_); });
    // The monitor speaks of the current project only: another one (or none) starts it afresh.
    if ((current ? current->id : 0) != monitoredId_) {
        memo->clear();
        monitoredId_ = 0;
    }
    if (current) {
        currentId_ = current->id;
        currentName_ = current->name;
        BeginCmd->setEnabled(false);
        EndCmd->setEnabled(true);
        StateName->setText(current->name + tr("(进行中...)"));
        FlowBox->setEnabled(true);
        LookCmd->setEnabled(true);
    } else {
        currentId_ = 0;
        currentName_.clear();
        BeginCmd->setEnabled(true);
        EndCmd->setEnabled(false);
        StateName->setText(tr("系统当前无考核"));
        FlowBox->setCurrentIndex(-1);
        FlowBox->setEnabled(false);
        LookCmd->setEnabled(false);
        clearLookList();
        // Called directly because setCurrentIndex(-1) emits no signal when the index is already
        // -1, and the radios must still be rebuilt for no question.
        FlowBoxChange();
    }
}

void TfrmExamFlow::ListProjectsIntoTree() {
    // Read before clear, which destroys the selection.
    const qint64 keep = selectedProjectId();
    std::vector<ProjectRow> rows;
    widgets::guarded([&] { rows = ListProjects(db_); });
    // Clearing and refilling the tree changes its current item; loading_ keeps EFTreeChange from
    // running for those changes.
    loading_ = true;
    EFTree->clear();
    auto* root = new QTreeWidgetItem(EFTree, {tr("考核项目列表")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    root->setData(0, kIdRole, qint64(0));
    for (const ProjectRow& p : rows) {
        auto* child = new QTreeWidgetItem(root, {p.name});
        child->setData(0, kIdRole, p.id);
        child->setData(0, kCurrentRole, p.now);
        child->setIcon(0, projectIcon(p.now));
        if (p.now) {
            child->setToolTip(0, tr("进行中"));
            QFont bold = child->font(0);
            bold.setBold(true);
            child->setFont(0, bold);
        }
    }
    EFTree->expandAll();
    loading_ = false;
    // Keep the selection on the same project when it is still listed; the editor stays as it is.
    QTreeWidgetItem* select = nullptr;
    for (int i = 0; keep && i < root->childCount(); ++i)
        if (root->child(i)->data(0, kIdRole).toLongLong() == keep) select = root->child(i);
    // The blocker keeps this selection from reopening the project, so unsaved text in the editor
    // stays.
    const QSignalBlocker block(EFTree);
    EFTree->setCurrentItem(select ? select : root);
}

void TfrmExamFlow::selectProject(qint64 eifId) {
    QTreeWidgetItem* root = EFTree->topLevelItem(0);
    if (!root) return;
    QTreeWidgetItem* target = root;
    // An eifId of 0, or one no longer listed, selects the root, and EFTreeChange then closes the
    // editor.
    for (int i = 0; eifId && i < root->childCount(); ++i)
        if (root->child(i)->data(0, kIdRole).toLongLong() == eifId) target = root->child(i);
    EFTree->setCurrentItem(target);
    EFTreeChange();
}

QTreeWidgetItem* TfrmExamFlow::selectedChild() const {
    QTreeWidgetItem* item = EFTree->currentItem();
    // The root has no parent, so selecting it yields null and project id 0.
    return item && item->parent() ? item : nullptr;
}

qint64 TfrmExamFlow::selectedProjectId() const {
    const QTreeWidgetItem* item = selectedChild();
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

void TfrmExamFlow::EFTreeChange() {
    if (loading_) return;
    const qint64 id = selectedProjectId();
    if (!id) {
        closeProject();
        return;
    }
    std::optional<ProjectRow> row;
    widgets::guarded([&] { row = OpenProject(db_, id); });
    // When OpenProject returns no row, the editor is closed.
    if (row)
        showProject(*row, EditState::Browse);
    else
        closeProject();
}

void TfrmExamFlow::showProject(const ProjectRow& row, EditState state) {
    edited_ = row;
    // Filling the fields in code fires their change signals; loading_ stops edited() from
    // switching to Edit.
    loading_ = true;
    DBEdit1->setText(row.name);
    DBDateTimeEditEh1->setNullableDate(row.beginTime);
    DBDateTimeEditEh2->setNullableDate(row.endTime);
    loading_ = false;
    setEditState(state);
}

void TfrmExamFlow::closeProject() {
    showProject(ProjectRow{}, EditState::Closed);
}

void TfrmExamFlow::setEditState(EditState state) {
    state_ = state;
    const bool open = state != EditState::Closed;
    const bool editing = state == EditState::Edit || state == EditState::Insert;
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBEdit1, DBDateTimeEditEh1, DBDateTimeEditEh2})
        w->setEnabled(open);
    SaveCmd->setEnabled(editing);
    CancelCmd->setEnabled(editing);
}

void TfrmExamFlow::edited() {
    // Only Browse moves to Edit; an Insert stays an Insert until it is saved or cancelled.
    if (loading_ || state_ != EditState::Browse) return;
    setEditState(EditState::Edit);
}

void TfrmExamFlow::N1Click() {
    showProject(NewProject(QDate::currentDate()), EditState::Insert);
    DBEdit1->setFocus();
}

void TfrmExamFlow::N3Click() {
    QTreeWidgetItem* child = selectedChild();
    if (!child) return;
    // The current project is refused before the user is asked to confirm.
    if (child->data(0, kCurrentRole).toBool()) {
        widgets::ShowWarning(tr("当前项目正在考核中,不能删除!"));
        return;
    }
    if (!widgets::AskConfirm(tr("确定要删除当前项目吗?"))) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = DeleteProject(db_, child->data(0, kIdRole).toLongLong()); }))
        return;
    if (!out) widgets::ShowWarning(out.message);
    // The editor is closed before relisting; the deleted project is gone from the tree, so
    // selection falls to the root.
    closeProject();
    ListProjectsIntoTree();
}

void TfrmExamFlow::y1Click() {
    QTreeWidgetItem* child = selectedChild();
    if (!child) {
        widgets::ShowWarning(tr("请选择考核项目模板！"));
        return;
    }
    auto* dialog =
        new TfrmCreNewExam(db_, child->data(0, kIdRole).toLongLong(), child->text(0), this);
    // The tree is relisted whatever the dialog's result, as a project may have been created.
    dialog->exec();
    delete dialog;
    ListProjectsIntoTree();
}

void TfrmExamFlow::SaveCmdClick() {
    // Starting from edited_ carries the row's other fields, such as its id, over from the shown
    // row.
    ProjectRow row = edited_;
    row.name = DBEdit1->text();
    row.beginTime = DBDateTimeEditEh1->nullableDate();
    row.endTime = DBDateTimeEditEh2->nullableDate();
    ProjectOutcome out;
    if (!widgets::guarded([&] { out = SaveProject(db_, row); })) return;
    if (!out) {
        widgets::ShowWarning(out.message);
        // The focus goes to the field the refusal names.
        if (out.field == ProjectField::Name)
            DBEdit1->setFocus();
        else if (out.field == ProjectField::EndTime)
            DBDateTimeEditEh2->setFocus();
        return;
    }
    row.id = out.id;
    // The editor then shows the name trimmed.
    row.name = row.name.trimmed();
    showProject(row, EditState::Browse);
    ListProjectsIntoTree();
    // After relisting, the saved project, a new one included, is selected without EFTreeChange
    // running again.
    const QSignalBlocker block(EFTree);
    QTreeWidgetItem* root = EFTree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->data(0, kIdRole).toLongLong() == out.id)
            EFTree->setCurrentItem(root->child(i));
}

void TfrmExamFlow::CancelCmdClick() {
    // Cancelling an insert, or cancelling with no project selected, closes the editor and reopens
    // whatever the tree selects; cancelling an edit rereads the project, dropping the typed
    // values; in Browse nothing happens.
    if (state_ == EditState::Insert || !selectedProjectId()) {
        closeProject();
        EFTreeChange();
    } else if (state_ == EditState::Edit) {
        EFTreeChange();
    }
}

void TfrmExamFlow::BeginCmdClick() {
    const qint64 id = selectedProjectId();
    // A project can start only while no project is current.
    if (!id || currentId_) return;
    std::optional<ProjectRow> row;
    // A deleted project (isDel) is not started.
    if (!widgets::guarded([&] { row = OpenProject(db_, id); }) || !row || row->isDel) return;
    ProjectOutcome out;
    // An old project is restarted with RestartProject after a warning and confirmation; the others
    // are started with StartProject.
    if (row->ifOld) {
        widgets::ShowWarning(tr("当前项目为旧考核项目!"));
        if (!widgets::AskConfirm(tr("确定要重新启动当前考核项目吗？"))) return;
        widgets::WaitCursor wait;
        out = RestartProject(db_, id);
    } else {
        if (!widgets::AskConfirm(tr("确定启动当前考核项目吗?"))) return;
        widgets::WaitCursor wait;
        out = StartProject(db_, id);
    }
    // The flow state and the editor are reloaded before the outcome is shown.
    LoadFlowState();
    EFTreeChange();
    widgets::showNotice(out.notice, out.message);
}

void TfrmExamFlow::EndCmdClick() {
    if (!currentId_) return;
    // The user is told what ending does to the objects not yet finished before he answers.
    int unfinished = 0;
    // If the count cannot be read, the project is not ended.
    if (!widgets::guarded([&] { unfinished = CountUnfinishedObjects(db_, currentId_); })) return;
    if (!widgets::AskConfirm(endProjectQuestion(unfinished))) return;
    // If BackupBefore returns false, the project is not ended.
    if (!widgets::BackupBefore(db_, setup::backups::Trigger::ProjectEnd)) return;
    db::Outcome out;
    {
        widgets::WaitCursor wait;
        PBar->setValue(0);
        PBar->show();
        setEnabled(false);  // the bar repaints between slices; nothing else may be pressed
        out = EndProject(db_, currentId_, [this](int done, int total) {
            // A maximum of at least 1 keeps the bar from turning into a busy indicator when total
            // is 0.
            PBar->setMaximum(std::max(total, 1));
            PBar->setValue(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        setEnabled(true);
        PBar->hide();
    }
    // Reloads run on failure too, so the window matches the database before the error appears.
    LoadFlowState();
    EFTreeChange();
    if (!out) widgets::ShowError(out.message);
}

void TfrmExamFlow::clearLookList() {
    LookList->clear();
    LookList->setRowCount(0);
    LookList->setColumnCount(0);
}

void TfrmExamFlow::FlowBoxChange() {
    clearLookList();
    // The radios are rebuilt for each question; each is taken out of the group before it is
    // deleted.
    for (QRadioButton* r : radios_) {
        lookButtons_->removeButton(r);
        delete r;
    }
    radios_.clear();
    // With no question chosen the kind is 0; an empty choice list disables the group.
    const QStringList choices = ProgressListChoices(FlowBox->currentIndex() + 1);
    for (int i = 0; i < choices.size(); ++i) {
        auto* r = new QRadioButton(choices[i], LookRG);
        lookButtons_->addButton(r, i);
        // Two columns: choice 3 goes to row 1, column 1.
        lookLayout_->addWidget(r, i / 2, i % 2);
        radios_ << r;
    }
    LookRG->setEnabled(!choices.isEmpty());
}

void TfrmExamFlow::LookCmdClick() {
    const int kind = FlowBox->currentIndex() + 1;
    // A kind below 1 means no question is chosen.
    if (kind < 1 || !currentId_) return;
    QStringList lines;
    if (!widgets::guarded(
            [&] { lines = ProgressSummary(db_, kind, currentId_, QDateTime::currentDateTime()); }))
        return;
    // The project's name is written once, ahead of its first summary.
    if (monitoredId_ != currentId_) {
        memo->appendPlainText(tr("考核项目：%1").arg(currentName_));
        monitoredId_ = currentId_;
    }
    for (const QString& l : lines) memo->appendPlainText(l);
}

void TfrmExamFlow::LookRGClick(int choice) {
    clearLookList();
    if (!currentId_) return;
    ProgressListRows list;
    if (!widgets::guarded(
            [&] { list = ProgressList(db_, FlowBox->currentIndex() + 1, choice, currentId_); }))
        return;
    LookList->setColumnCount(static_cast<int>(list.columns.size()));
    LookList->setHorizontalHeaderLabels(list.columns);
    LookList->setRowCount(static_cast<int>(list.rows.size()));
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    const QColor odd(238, 250, 255), even(255, 255, 238);
    for (int r = 0; r < static_cast<int>(list.rows.size()); ++r) {
        const QStringList& cells = list.rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 0) item->setIcon(icon);
            // Rows 1, 3, … get odd and rows 0, 2, … get even.
            item->setBackground(r % 2 == 1 ? odd : even);
            LookList->setItem(r, c, item);
        }
    }
    LookList->resizeColumnsToContents();
    // Each column but the last is widened by 24 pixels, to at least 110: content 50 wide gives
    // 110, and content 120 wide gives 144.
    for (int c = 0; c + 1 < LookList->columnCount(); ++c)  // the last one stretches
        LookList->setColumnWidth(c, std::max(LookList->columnWidth(c) + 24, 110));
    LookList->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace zelta::appraisal
