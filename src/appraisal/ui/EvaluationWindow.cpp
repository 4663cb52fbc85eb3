/*
 * Lets one user score and comment on the evaluation tables they hold as self or main evaluator.
 * Choosing a table in the tree runs treeChanged, which first asks mayLeaveTable; openTableNode
 * then loads table_, stamp_ and the item model, and showTable fills the header, memos and edit
 * states from them. Unsaved work lives in four places: pending scores in the model, ownMemoDirty_,
 * modifyDirty_ and interviewDraft_; hasPendingChanges and updateState read all four. savePending
 * writes that work and reloads. When someone else changed the table first, it reloads and carries
 * over what can still be kept. loading_ keeps text set by the code from counting as an edit, and
 * refusedRow_ links a refused grid score to Enter navigation and to leaving the table.
 */
#include "appraisal/ui/EvaluationWindow.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appraisal/ui/EvaluationItemModel.h"
#include "appraisal/ui/EvaluationUi.h"
#include "exchange/ui/TableExportCommand.h"
#include "widgets/FrozenTableView.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmEDCShow.h"
#include "widgets/TfrmPerNote.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::appraisal {

namespace {

// Shows a flag without letting the user change it: mouse events pass through and it never takes
// focus.
QCheckBox* displayBox(const QString& text, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

}  // namespace

EvaluationWindow::EvaluationWindow(db::Database& db, qint64 userId, EvaluatorRole role,
                                   QWidget* parent)
    : QWidget(parent), db_(db), userId_(userId), role_(role) {
    const bool self = role == EvaluatorRole::Self;
    tree_ = new QTreeWidget(this);
    tree_->setHeaderLabel(self ? tr("需要您自评的表") : tr("需要您主评的表"));
    grades_ = newGradeList(this);

    // Header of the open table.
    auto* header = new QGridLayout;
    // fields_ pairs each label with its field. showTable later finds fields by these same
    // translated labels, so each label it sets must be added here with exactly the same text.
    fields_.clear();
    addField(header, 0, 0, tr("考核表名称"), 3);
    addField(header, 0, 4, tr("表分值"));
    selfFlag_ = displayBox(tr("是否自评"), this);
    adminFlag_ = displayBox(tr("是否主评"), this);
    header->addWidget(selfFlag_, 1, 0);
    addField(header, 1, 2, tr("自评得分"));
    header->addWidget(adminFlag_, 1, 4);
    addField(header, 1, 6, tr("主评得分"));
    addField(header, 2, 0, self ? tr("该表主评人") : tr("该表自评人"), 3);
    addField(header, 2, 4, tr("该表所占权重"));
    header->addWidget(new QLabel(QStringLiteral("%"), this), 2, 6);
    // Unlike the header fields, the correction can become editable; showTable decides when.
    modify_ = new QLineEdit(this);
    modify_->setReadOnly(true);
    header->addWidget(new QLabel(tr("修正分数"), this), 3, 0);
    header->addWidget(modify_, 3, 1);
    addField(header, 3, 4, tr("该表最终考核得分"));
    modifyMemo_ = new QPlainTextEdit(this);
    modifyMemo_->setReadOnly(true);
    modifyMemo_->setMaximumHeight(52);
    header->addWidget(new QLabel(tr("修正描述"), this), 4, 0, Qt::AlignTop);
    header->addWidget(modifyMemo_, 4, 1, 1, 7);
    header->setColumnStretch(1, 2);
    header->setColumnStretch(3, 1);
    header->setColumnStretch(5, 1);
    header->setColumnStretch(7, 1);

    heading_ = new QLabel(self ? tr("自评区域(打分)") : tr("主评区域(打分)"), this);
    heading_->setStyleSheet(
        QStringLiteral("color: white; background: #3a6ea5; padding: 3px; font-weight: bold"));
    model_ = new EvaluationItemModel(role, this);
    auto* grid = new widgets::FrozenTableView(2, this);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets a typed digit start editing a score directly, without a double-click
    // first.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setModel(model_);
    grid->verticalHeader()->hide();
    for (int c = EvaluationItemModel::ColWeight; c < EvaluationItemModel::ColumnCount; ++c)
        grid->setColumnWidth(c, 84);
    grid->horizontalHeader()->setSectionResizeMode(EvaluationItemModel::ColContent,
                                                   QHeaderView::Stretch);
    // The filter catches Enter on the grid; see eventFilter.
    grid->installEventFilter(this);
    grid_ = grid;

    ownSum_ = new QLabel(this);
    otherSum_ = new QLabel(this);
    auto* sums = new QHBoxLayout;
    sums->addWidget(new QLabel(tr("得分合计："), this));
    sums->addStretch();
    sums->addWidget(new QLabel(self ? tr("自评得分") : tr("主评得分"), this));
    sums->addWidget(ownSum_);
    sums->addSpacing(24);
    sums->addWidget(new QLabel(self ? tr("主评得分") : tr("自评得分"), this));
    sums->addWidget(otherSum_);
    for (QLabel* l : {ownSum_, otherSum_}) {
        l->setMinimumWidth(60);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #00308f"));
    }

    ownMemo_ = new QPlainTextEdit(this);
    otherMemo_ = new QPlainTextEdit(this);
    otherMemo_->setReadOnly(true);
    auto* memos = new QHBoxLayout;
    memos->addWidget(framed(self ? tr("工作总结(填写)") : tr("主评意见(填写)"), ownMemo_, this));
    memos->addWidget(framed(self ? tr("主评意见(查看)") : tr("工作总结(查看)"), otherMemo_, this));
    // Double-clicks arrive at a text edit's viewport rather than the edit itself, so the filter is
    // installed there to open the larger memo window.
    for (QPlainTextEdit* m : {ownMemo_, otherMemo_, modifyMemo_})
        m->viewport()->installEventFilter(this);

    buttons_ = new QHBoxLayout;
    save_ = makeButton(tr("保 存"));
    cancel_ = makeButton(tr("取 消"));
    export_ = makeButton(tr("导 出"));
    notes_ = makeButton(self ? tr("绩效信息确认") : tr("绩效信息跟踪"));
    interview_ = makeButton(tr("绩 效 面 谈"));
    quit_ = makeButton(tr("退 出"));

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addLayout(header);
    rl->addWidget(heading_);
    rl->addWidget(grid_, 3);
    rl->addLayout(sums);
    rl->addLayout(memos, 1);
    rl->addLayout(buttons_);

    layOutWorkWindow(this, tree_, grades_, right);

    connect(tree_, &QTreeWidget::currentItemChanged, this, &EvaluationWindow::treeChanged);
    connect(model_, &EvaluationItemModel::changed, this, &EvaluationWindow::updateState);
    connect(model_, &EvaluationItemModel::scoreRefused, this, &EvaluationWindow::scoreRefused);
    connect(grid_, &QTableView::clicked, this, &EvaluationWindow::GridClick);
    connect(grid_, &QTableView::doubleClicked, this, &EvaluationWindow::GridDblClick);
    // showTable and the reopen paths set loading_ while they fill the memo, so those fills do not
    // mark it dirty. updateState runs either way.
    connect(ownMemo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) ownMemoDirty_ = true;
        updateState();
    });
    connect(modifyMemo_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) modifyDirty_ = true;
        updateState();
    });
    // textEdited fires only for the user's typing, never for setText, so this needs no loading_
    // check.
    connect(modify_, &QLineEdit::textEdited, this, [this] {
        modifyDirty_ = true;
        updateState();
    });
    connect(save_, &QPushButton::clicked, this, &EvaluationWindow::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &EvaluationWindow::CancelCmdClick);
    connect(notes_, &QPushButton::clicked, this, &EvaluationWindow::NotesClick);
    connect(export_, &QPushButton::clicked, this, &EvaluationWindow::OutCmdClick);
    connect(interview_, &QPushButton::clicked, this, &EvaluationWindow::InterviewClick);
    connect(quit_, &QPushButton::clicked, this, &EvaluationWindow::QuitCmdClick);

    widgets::ImeSwitcher::stamp(this);
    // The title is read through guarded and its outcome is ignored, so the window is built either
    // way.
    widgets::guarded([&] {
        setWindowTitle(CurrentProjectCaption(db_, self ? tr("自评／反馈") : tr("主评／辅导")));
    });
    // closeTable runs last so the window starts with no table open and every button and field in
    // its empty state.
    listTables();
    LoadGradeReference(db_, grades_);
    closeTable();
}

// Puts the label at the given cell and the read-only field right after it across span columns,
// then records the pair for headerField.
QLineEdit* EvaluationWindow::addField(QGridLayout* grid, int row, int column, const QString& label,
                                      int span) {
    auto* e = readOnlyEdit(this);
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(e, row, column + 1, 1, span);
    fields_.emplace_back(label, e);
    return e;
}

// A linear search by label that returns nullptr when the label is absent. showTable dereferences
// the result without checking it.
QLineEdit* EvaluationWindow::headerField(const QString& label) const {
    for (const auto& [l, e] : fields_)
        if (l == label) return e;
    return nullptr;
}

QPushButton* EvaluationWindow::makeButton(const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setAutoDefault(false);
    return b;
}

void EvaluationWindow::addButton(QPushButton* button) {
    buttons_->addWidget(button);
}

void EvaluationWindow::listTables() {
    tree_->clear();
    EvalTableList list;
    // When guarded reports a failure, the tree is left empty.
    if (!widgets::guarded([&] { list = ListEvaluatorTables(db_, role_, userId_); })) return;
    if (!list.any) {
        widgets::ShowInfo(role_ == EvaluatorRole::Self
                              ? tr("当前不在考核期,或没有需要您自评的表!")
                              : tr("当前不在考核期,或没有需要您主评的表!"));
        return;
    }
    // Each node carries the table's etId, so the tree can later be searched by id.
    const auto nodes = [](const std::vector<EvalTableNode>& tables) {
        TreeNodes out;
        // A main evaluator holds many tables of one name: each says whose it is.
        for (const EvalTableNode& t : tables)
            out.emplace_back(
                t.appraisee.isEmpty() ? t.name : tr("%1（%2）").arg(t.name, t.appraisee), t.etId);
        return out;
    };
    fillWorkTree(tree_, role_ == EvaluatorRole::Self ? tr("需要您自评的表") : tr("需要您主评的表"),
                 nodes(list.unitTables), nodes(list.employeeTables));
}

bool EvaluationWindow::selectTable(qint64 etId) {
    return selectWorkNode(tree_, etId);
}

// returning_ stops the reselection below from re-entering this slot and asking the user a second
// time.
void EvaluationWindow::treeChanged() {
    if (returning_) return;
    QTreeWidgetItem* item = tree_->currentItem();
    const qint64 etId = workNodeId(item);
    // The question is asked whenever the new node's id differs from the open table's id. That
    // includes clicking the root or a branch, whose id is 0.
    if (table_ && etId != table_->etId && !mayLeaveTable()) {
        // The user stays with the open table: the tree goes back to it.
        returning_ = true;
        selectWorkNode(tree_, table_->etId);
        returning_ = false;
        return;
    }
    // The root and branch nodes carry 0, so selecting one closes the table.
    if (etId > 0)
        openTableNode(etId);
    else
        closeTable();
}

void EvaluationWindow::openTableNode(qint64 etId) {
    std::optional<OpenedEvalTable> t;
    // A failed read and a table that no longer exists both end with no table open.
    if (!widgets::guarded([&] { t = OpenEvalTable(db_, etId, role_); }) || !t) {
        closeTable();
        return;
    }
    table_ = t->table;
    stamp_ = t->stamp;
    // The table's current total becomes the model's full score, which is the limit its range check
    // uses for typed scores.
    model_->load(std::move(t->items), t->table.nowTotal);
    showTable();
}

void EvaluationWindow::reopen() {
    // Reloads the open table from the database, which throws away everything pending. With no
    // table open, it does nothing.
    if (table_) openTableNode(table_->etId);
}

void EvaluationWindow::closeTable() {
    // Clearing the model also drops pending scores; showTable then blanks the window.
    table_.reset();
    stamp_.clear();
    model_->clear();
    showTable();
}

// loading_ stays set while the texts are filled, so their textChanged signals do not mark anything
// dirty.
void EvaluationWindow::showTable() {
    loading_ = true;
    const bool open = table_.has_value();
    // With no table, a default EvalTable stands in and set writes empty text into each header
    // field.
    const EvalTable t = open ? *table_ : EvalTable{};
    const bool self = role_ == EvaluatorRole::Self;
    const auto set = [&](const QString& label, const QString& text) {
        headerField(label)->setText(open ? text : QString());
    };
    set(tr("考核表名称"), t.name);
    set(tr("表分值"), FormatScore(t.nowTotal));
    set(tr("自评得分"), FormatScore(t.selfSum));
    set(tr("主评得分"), FormatScore(t.adminSum));
    set(self ? tr("该表主评人") : tr("该表自评人"), self ? t.adminName : t.acceptName);
    set(tr("该表所占权重"), QString::number(t.power));
    set(tr("该表最终考核得分"), FormatScore(t.sum));
    selfFlag_->setChecked(t.selfFlag);
    adminFlag_->setChecked(t.adminFlag);
    modify_->setText(open ? FormatScore(t.modify) : QString());
    modifyMemo_->setPlainText(t.modifyMemo);
    ownMemo_->setPlainText(self ? t.selfIdea : t.adminIdea);
    otherMemo_->setPlainText(self ? t.adminIdea : t.selfIdea);
    ownMemo_->setReadOnly(!open);
    // Showing a table always discards the memo, correction and interview state. The reopen paths
    // copy what they keep before calling it and restore it afterwards.
    interviewDraft_.reset();
    ownMemoDirty_ = false;
    modifyDirty_ = false;
    loading_ = false;
    // Scores and the correction freeze with the audit; the texts do not.
    model_->setScoringOpen(open && !t.adminFlag);
    // Only the main evaluator may type a correction, and only before the audit. For the self role
    // the field stays enabled but read-only. For the main role on an audited table it is read-only
    // and disabled.
    const bool correctionOpen = open && !self && !t.adminFlag;
    modify_->setReadOnly(!correctionOpen);
    modify_->setEnabled(open && (self || !t.adminFlag));
    modifyMemo_->setReadOnly(!correctionOpen);
    applyAuditState();
    updateState();
}

void EvaluationWindow::OutCmdClick() {
    // The stored table is what is written: the items as last saved.
    if (!table_) return;
    exchange::ExportTableCommand(this, db_,
                                 role_ == EvaluatorRole::Self
                                     ? exchange::TableExportKind::SelfEvaluation
                                     : exchange::TableExportKind::MainEvaluation,
                                 table_->etId);
}

// Any one of the four sources of unsaved work is enough to ask before leaving and to enable
// saving.
bool EvaluationWindow::hasPendingChanges() const {
    return model_->hasPendingScores() || ownMemoDirty_ || modifyDirty_ ||
           interviewDraft_.has_value();
}

void EvaluationWindow::updateState() {
    const bool open = table_.has_value();
    // Save and cancel are enabled only with a table open and something pending.
    const bool pending = open && hasPendingChanges();
    save_->setEnabled(pending);
    cancel_->setEnabled(pending);
    export_->setEnabled(open);
    notes_->setEnabled(open);
    interview_->setEnabled(open);
    // The own sum includes pending scores, so it changes as the user types; the other sum shows
    // only stored points.
    ownSum_->setText(open ? FormatScore(model_->ownPointSum()) : QString());
    otherSum_->setText(open ? FormatScore(model_->otherPointSum()) : QString());
}

// Pushes an open grid editor's text into the model the same way losing focus would. The commit
// runs synchronously, so a refusal sets refusedRow_ through scoreRefused before this returns, and
// the result is false.
bool EvaluationWindow::commitOpenEditor() {
    const QModelIndex at = grid_->currentIndex();
    QWidget* editor = grid_->indexWidget(at);
    // With no editor open there is nothing to commit, which counts as success.
    if (!editor) return true;
    // As the grid does when its editor loses the focus.
    refusedRow_ = -1;
    QAbstractItemDelegate* delegate = grid_->itemDelegateForIndex(at);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
    return refusedRow_ < 0;
}

bool EvaluationWindow::mayLeaveTable() {
    // A score still being typed counts; one that was refused keeps the user here to mend it.
    if (!commitOpenEditor()) return false;
    // With no table or nothing pending, leaving is allowed without asking.
    if (!table_ || !hasPendingChanges()) return true;
    return widgets::MayLeaveUnsavedWork([this] { return savePending(); }, {});
}

void EvaluationWindow::closeEvent(QCloseEvent* event) {
    // The "退 出" button, the window's close box and the end of the program all come here.
    if (!mayLeaveTable()) {
        // Ignoring the event keeps the window open with its unsaved work.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool EvaluationWindow::savePending() {
    // An edit still open in the grid counts.
    commitOpenEditor();
    if (!table_ || !hasPendingChanges()) return true;
    db::Outcome o;
    // A database failure reported by guarded counts as not saved and leaves every edit pending.
    if (!widgets::guarded([&] { o = saveChanges(); })) return false;
    if (!o) {
        // Only the changed-by-other message leads to a reload. Any other failure is shown as a
        // warning and leaves the edits in place.
        if (o.message == ChangedByOtherText()) {
            std::optional<EvalTable> now;
            widgets::guarded([&] { now = ReadEvalTable(db_, table_->etId); });
            // If the audit flag is the same as when the table was read, every edit can be laid
            // over the new data. If the flag changed, or the table cannot be read, only the texts
            // are kept.
            if (now && now->adminFlag == table_->adminFlag)
                reopenKeepingEdits();
            else
                reopenKeepingOwnTexts();
        } else
            widgets::ShowWarning(o.message);
        return false;
    }
    // A successful save reloads the table, which clears every dirty flag and shows the stored
    // sums.
    reopen();
    return true;
}

void EvaluationWindow::reopenKeepingOwnTexts() {
    // Another user audited the table or reversed its audit after this window read it. The
    // window shows the table as it now is; the texts typed here stay, waiting to be saved
    // (they stay writable after an audit), and the user is told what could not be kept.
    const std::optional<QString> memo =
        ownMemoDirty_ ? std::optional<QString>(ownMemo_->toPlainText()) : std::nullopt;
    const std::optional<QString> interview = interviewDraft_;
    // Scores and a typed correction are not carried over here. The message mentions them only when
    // the table is now audited.
    const bool hadScores = model_->hasPendingScores() || modifyDirty_;
    reopen();
    // reopen leaves table_ empty when the table can no longer be read.
    if (!table_) {
        widgets::ShowWarning(TableGoneText());
        return;
    }
    if (memo) {
        // loading_ keeps this fill from going through textChanged; the dirty flag is set directly
        // afterwards.
        loading_ = true;
        ownMemo_->setPlainText(*memo);
        loading_ = false;
        ownMemoDirty_ = true;
    }
    interviewDraft_ = interview;
    updateState();
    // The first line depends on which way the audit went, which the reloaded table shows.
    QStringList lines{table_->adminFlag ? tr("该表刚被他人审核，窗口已显示审核后的内容。")
                                        : tr("该表的审核刚被他人撤销，窗口已显示最新内容。")};
    if (hadScores && table_->adminFlag)
        lines << tr("您改动的评分未能保存：表已审核，评分不能再改动。");
    if (memo || interview) lines << tr("您填写的文字仍在窗口中，请再次保存。");
    widgets::ShowWarning(lines.join(QLatin1Char('\n')));
}

void EvaluationWindow::reopenKeepingEdits() {
    // Nothing was written. The window shows the table as it now is, with what was typed here
    // still over it and pending: saved again, it goes over the other user's on purpose.
    const std::vector<ScoreEdit> scores = model_->pendingScores();
    const std::optional<QString> memo =
        ownMemoDirty_ ? std::optional<QString>(ownMemo_->toPlainText()) : std::nullopt;
    const bool correction = modifyDirty_;
    const QString modify = modify_->text();
    const QString modifyMemo = modifyMemo_->toPlainText();
    const std::optional<QString> interview = interviewDraft_;
    reopen();
    if (!table_) {
        widgets::ShowWarning(TableGoneText());
        return;
    }
    // keepPending drops edits that now equal the stored score, and drops all of them if scoring
    // has closed.
    model_->keepPending(scores);
    loading_ = true;
    if (memo) ownMemo_->setPlainText(*memo);
    // The correction comes back only while the table is still unaudited, matching showTable's rule
    // that the audit freezes it.
    if (correction && !table_->adminFlag) {
        modify_->setText(modify);
        modifyMemo_->setPlainText(modifyMemo);
    }
    loading_ = false;
    // The dirty flags are set from what was carried over, after loading_ is cleared, rather than
    // by the text signals.
    ownMemoDirty_ = memo.has_value();
    modifyDirty_ = correction && !table_->adminFlag;
    interviewDraft_ = interview;
    updateState();
    widgets::ShowWarning(ChangedByOtherText());
}

void EvaluationWindow::SaveCmdClick() {
    savePending();
}

// Cancel is a plain reload: every pending change is thrown away without asking.
void EvaluationWindow::CancelCmdClick() {
    reopen();
}

// Closing goes through closeEvent, which may still keep the window open.
void EvaluationWindow::QuitCmdClick() {
    closeWorkWindow(this);
}

void EvaluationWindow::NotesClick() {
    if (!table_) return;
    const bool self = role_ == EvaluatorRole::Self;
    widgets::ShowPerformanceNotes(db_, table_->etId, userId_, self ? 1 : 0, 0, this);
}

void EvaluationWindow::InterviewClick() {
    if (!table_) return;
    // A record typed earlier but not yet saved is shown in place of the stored one.
    const QString text = interviewDraft_ ? *interviewDraft_ : table_->interview;
    if (role_ == EvaluatorRole::Self) {
        widgets::ShowMemoField(text, true, tr("绩效面谈(查看)"), {}, this);
        return;
    }
    // The record joins the pending edits and is written with "保 存".
    widgets::ShowMemoField(
        text, false, tr("绩效面谈(记录)"),
        [this](const QString& t) {
            // The text is only held in interviewDraft_; nothing reaches the database until a save.
            interviewDraft_ = t;
            updateState();
            return true;
        },
        this);
}

void EvaluationWindow::GridClick(const QModelIndex& index) {
    if (index.column() != EvaluationItemModel::ColScales) return;
    // itemId gives 0 for a row that does not exist, so the scales window opens only for a real
    // item.
    if (const qint64 edId = model_->itemId(index.row())) widgets::ShowItemScales(db_, edId, this);
}

void EvaluationWindow::GridDblClick(const QModelIndex& index) {
    // Only the content column opens the full indicator text, and only read-only.
    if (index.column() != EvaluationItemModel::ColContent || index.row() >= model_->rowCount())
        return;
    widgets::ShowMemoField(model_->items()[static_cast<size_t>(index.row())].content, true,
                           tr("考核指标查看"), {}, this);
}

void EvaluationWindow::memoDblClick(QPlainTextEdit* memo, const QString& heading) {
    // Without an open table, double-clicks are still consumed but open nothing.
    if (table_) openMemoField(memo, heading, this);
}

bool EvaluationWindow::eventFilter(QObject* watched, QEvent* event) {
    // A handled double-click returns true, so the text edit does not also act on it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const bool self = role_ == EvaluatorRole::Self;
        if (watched == ownMemo_->viewport()) {
            memoDblClick(ownMemo_, self ? tr("工作总结") : tr("主评意见"));
            return true;
        }
        if (watched == otherMemo_->viewport()) {
            memoDblClick(otherMemo_, self ? tr("主评意见") : tr("工作总结"));
            return true;
        }
        if (watched == modifyMemo_->viewport()) {
            memoDblClick(modifyMemo_, self ? tr("修正描述查看") : tr("修正描述"));
            return true;
        }
    }
    // Enter in the scoring grid moves on to the next score. An editor still open has its
    // delegate's commit queued by now; the move is queued behind it, so it knows whether the
    // score was taken, and no commit runs inside this key press.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepts plain Enter or keypad Enter only. The mask removes just the keypad modifier, so
        // Enter with Shift or another modifier still reaches the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Cleared now, so that any refusal raised by the commit queued ahead of this is what
            // moveToNextScore sees.
            refusedRow_ = -1;
            // A persistent index follows its row if rows move before the queued call runs, and
            // becomes invalid if the row disappears.
            const QPersistentModelIndex from(grid_->currentIndex());
            QMetaObject::invokeMethod(
                this, [this, from] { moveToNextScore(from); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EvaluationWindow::moveToNextScore(const QPersistentModelIndex& from) {
    if (!from.isValid() || refusedRow_ >= 0) return;        // a refused score keeps the cursor
    if (grid_->indexWidget(grid_->currentIndex())) return;  // still editing
    // With scoring open, from row 2 in the content column the cursor goes to row 2's score. From
    // row 2's score, or from a column to its right, it goes to row 3's score.
    int row = from.row();
    int column = from.column();
    if (model_->isScoringOpen()) {
        // The score of this row when the cursor stands before it, else the next row's.
        if (column >= EvaluationItemModel::ColOwnScore) ++row;
        column = EvaluationItemModel::ColOwnScore;
    } else {
        ++row;  // nothing to type: down the same column
    }
    // At the last row the cursor stays where it is.
    if (row < model_->rowCount()) grid_->setCurrentIndex(model_->index(row, column));
}

void EvaluationWindow::scoreRefused(int row, const QString& reason) {
    // The grid is committing its editor when this arrives; a message box here would run
    // events under that commit and the editor could be destroyed beneath it. The reason is
    // shown once the commit is over, and the cursor goes back to the refused score.
    refusedRow_ = row;
    // The table id is captured so the queued step does not move the cursor into a different table
    // that was opened in the meantime.
    const qint64 etId = table_ ? table_->etId : 0;
    QMetaObject::invokeMethod(
        this,
        [this, row, reason, etId] {
            widgets::ShowWarning(reason);
            if (table_ && table_->etId == etId && row < model_->rowCount()) {
                grid_->setCurrentIndex(model_->index(row, EvaluationItemModel::ColOwnScore));
                grid_->setFocus();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace zelta::appraisal
