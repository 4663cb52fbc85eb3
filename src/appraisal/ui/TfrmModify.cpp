/*
 * Builds the final-correction window and drives its single open object. Choosing a tree node goes
 * through treeChanged, which checks mayLeaveObject, then openObjectNode reads the object, and
 * showObject fills the read-only score fields and the editable correction area. The loading_ flag
 * keeps those programmatic fills from counting as edits. The dirty_ flag alone decides whether
 * save and cancel are enabled. Save, cancel and submit each end by reading the object again, so
 * the fields show what is stored and dirty_ starts over at false.
 */
#include "appraisal/ui/TfrmModify.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appraisal/EvaluationTables.h"
#include "appraisal/ui/EvaluationUi.h"
#include "appraisal/ui/ScoreHistoryView.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"
#include "widgets/WaitCursor.h"

namespace zelta::appraisal {

TfrmModify::TfrmModify(db::Database& db, qint64 userId, QWidget* parent)
    : QWidget(parent), db_(db), userId_(userId) {
    tree_ = new QTreeWidget(this);
    tree_->setHeaderLabel(tr("需要您最终修正的表"));
    grades_ = newGradeList(this);

    name_ = readOnlyEdit(this);
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(tr("考核对象名称"), this), 0, 0);
    info->addWidget(name_, 0, 1, 1, 3);
    // Each read-only field is stored under its visible label, and field() finds it by that text,
    // so the labels showObject passes must be these same tr() strings.
    const auto addField = [&](int row, int column, const QString& label) {
        auto* e = readOnlyEdit(this);
        info->addWidget(new QLabel(label, this), row, column);
        info->addWidget(e, row, column + 1);
        fields_.emplace_back(label, e);
    };
    addField(1, 0, tr("权重和"));
    info->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    addField(2, 0, tr("最终自评分"));
    addField(2, 2, tr("最终主评分"));
    // The checkbox only displays the stored end flag: it ignores mouse clicks and takes no focus,
    // so only showObject changes it.
    endFlag_ = new QCheckBox(tr("该对象是否全部考核完毕"), this);
    endFlag_->setAttribute(Qt::WA_TransparentForMouseEvents);
    endFlag_->setFocusPolicy(Qt::NoFocus);
    info->addWidget(endFlag_, 3, 0, 1, 2);
    addField(3, 2, tr("该对象最终考核得分"));
    info->setColumnStretch(1, 1);
    info->setColumnStretch(3, 1);

    adminEdit_ = new QLineEdit(this);
    adminEditMemo_ = new QPlainTextEdit(this);
    veto_ = new QCheckBox(tr("是否一票否决"), this);
    veto_->setStyleSheet(QStringLiteral("QCheckBox { color: red; font-weight: bold }"));
    oneNoMemo_ = new QPlainTextEdit(this);
    judge_ = new QPlainTextEdit(this);
    auto* area = new QGroupBox(tr("最终修正区域"), this);
    auto* al = new QGridLayout(area);
    al->addWidget(new QLabel(tr("最终修正分数"), this), 0, 0);
    al->addWidget(adminEdit_, 0, 1);
    al->addWidget(veto_, 0, 2);
    al->addWidget(new QLabel(tr("最终修正描述"), this), 1, 0, Qt::AlignTop);
    al->addWidget(adminEditMemo_, 1, 1);
    al->addWidget(new QLabel(tr("否决原因记录"), this), 1, 2, Qt::AlignTop);
    al->addWidget(oneNoMemo_, 1, 3);
    al->addWidget(new QLabel(tr("考核结果总体评价"), this), 2, 0, Qt::AlignTop);
    al->addWidget(judge_, 2, 1, 1, 3);
    al->setColumnStretch(1, 1);
    al->setColumnStretch(3, 1);
    // A double click lands on the memo's viewport, not on the editor itself, so the filter sits on
    // the viewport and eventFilter compares against it.
    for (QPlainTextEdit* m : {adminEditMemo_, oneNoMemo_, judge_})
        m->viewport()->installEventFilter(this);

    submit_ = new QPushButton(tr("提 交"), this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    quit_ = new QPushButton(tr("退 出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b :
         {submit_, save_, cancel_,
          ScoreHistoryView::objectButton(this, db_, [this] { return object_ ? object_->eoId : 0; }),
          quit_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addLayout(info);
    rl->addWidget(area, 1);
    rl->addLayout(buttons);
    layOutWorkWindow(this, tree_, grades_, right);

    // Signals fired while showObject fills the widgets hit loading_ and are ignored; only a user
    // change marks the object dirty.
    const auto edited = [this] {
        if (loading_) return;
        dirty_ = true;
        updateState();
    };
    connect(adminEdit_, &QLineEdit::textEdited, this, edited);
    connect(veto_, &QCheckBox::toggled, this, edited);
    for (QPlainTextEdit* m : {adminEditMemo_, oneNoMemo_, judge_})
        connect(m, &QPlainTextEdit::textChanged, this, edited);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmModify::treeChanged);
    connect(submit_, &QPushButton::clicked, this, &TfrmModify::ComitCmdClick);
    connect(save_, &QPushButton::clicked, this, &TfrmModify::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmModify::CancelCmdClick);
    connect(quit_, &QPushButton::clicked, this, &TfrmModify::QuitCmdClick);

    widgets::ImeSwitcher::stamp(this);
    widgets::guarded([&] { setWindowTitle(CurrentProjectCaption(db_, tr("最终修正"))); });
    {
        widgets::WaitCursor wait;
        listObjects();
        LoadGradeReference(db_, grades_);
    }
    // With no object open yet, this blanks the fields and disables the correction area and the
    // submit, save and cancel buttons.
    showObject();
}

// Searches linearly by label and returns nullptr when no field carries that label.
QLineEdit* TfrmModify::field(const QString& label) const {
    for (const auto& [l, e] : fields_)
        if (l == label) return e;
    return nullptr;
}

void TfrmModify::listObjects() {
    tree_->clear();
    CorrectionObjectList list;
    if (!widgets::guarded([&] { list = ListCorrectionObjects(db_, userId_); })) return;
    // When nothing is listed, the user is told and the tree stays empty, so no object can be
    // opened.
    if (!list.any) {
        widgets::ShowInfo(tr("当前不在考核期,或没有需要您修正的表!"));
        return;
    }
    const auto nodes = [](const std::vector<CorrectionObjectNode>& objects) {
        TreeNodes out;
        for (const CorrectionObjectNode& o : objects) out.emplace_back(o.name, o.eoId);
        return out;
    };
    fillWorkTree(tree_, tr("需要您最终修正的表"), nodes(list.unitObjects),
                 nodes(list.employeeObjects));
}

bool TfrmModify::selectObject(qint64 eoId) {
    return selectWorkNode(tree_, eoId);
}

void TfrmModify::treeChanged() {
    // selectWorkNode below fires currentItemChanged again; returning_ makes that nested call
    // return at once instead of asking a second time.
    if (returning_) return;
    QTreeWidgetItem* item = tree_->currentItem();
    const qint64 eoId = workNodeId(item);
    // Asks only when moving to a different object. Re-selecting the open object's node, or leaving
    // with nothing unsaved, goes straight on.
    if (object_ && eoId != object_->eoId && !mayLeaveObject()) {
        // The user stays with the open object: the tree goes back to it.
        returning_ = true;
        selectWorkNode(tree_, object_->eoId);
        returning_ = false;
        return;
    }
    // A positive id marks an object node; any other node closes the editor.
    if (eoId > 0) {
        openObjectNode(eoId, item->text(0));
    } else {
        object_.reset();
        name_->clear();
        showObject();
    }
}

void TfrmModify::openObjectNode(qint64 eoId, const QString& caption) {
    std::optional<CorrectionObject> o;
    // A failed read leaves object_ empty and the name blank, as if no object had been chosen.
    if (!widgets::guarded([&] { o = ReadCorrectionObject(db_, eoId); })) o.reset();
    object_ = o;
    name_->setText(o ? caption : QString());
    showObject();
}

void TfrmModify::showObject() {
    loading_ = true;
    const bool open = object_.has_value();
    // A default object supplies values for the closed case; the score texts are blanked through
    // set, while the checkboxes and memos take the default values.
    const CorrectionObject o = open ? *object_ : CorrectionObject{};
    const auto set = [&](const QString& label, const QString& text) {
        field(label)->setText(open ? text : QString());
    };
    set(tr("权重和"), QString::number(o.nowPower));
    set(tr("最终自评分"), FormatScore(o.selfSum));
    set(tr("最终主评分"), FormatScore(o.adminSum));
    set(tr("该对象最终考核得分"), FormatScore(o.sum));
    endFlag_->setChecked(o.endFlag);
    adminEdit_->setText(open ? FormatScore(o.adminEdit) : QString());
    adminEditMemo_->setPlainText(o.adminEditMemo);
    veto_->setChecked(o.ifOneNo);
    oneNoMemo_->setPlainText(o.oneNoMemo);
    judge_->setPlainText(o.judge);
    for (QWidget* w :
         std::initializer_list<QWidget*>{adminEdit_, adminEditMemo_, veto_, oneNoMemo_, judge_})
        w->setEnabled(open);
    // setPlainText and setChecked above emitted change signals; clearing dirty_ here makes a fresh
    // load count as unchanged.
    dirty_ = false;
    loading_ = false;
    updateState();
}

void TfrmModify::updateState() {
    const bool open = object_.has_value();
    submit_->setEnabled(open);
    // Submit needs only an open object, while save and cancel also need an unsaved change.
    save_->setEnabled(open && dirty_);
    cancel_->setEnabled(open && dirty_);
}

bool TfrmModify::readInput(CorrectionInput* out) {
    const QString text = adminEdit_->text().trimmed();
    bool ok = true;
    // The trimmed text " 85.5 " parses to 85.5, and an empty box stores 0.0. Text such as "8x"
    // sets ok to false, so nothing is stored and focus returns to the box.
    out->adminEdit = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    if (!ok) {
        widgets::ShowWarning(tr("最终修正分数必须是数字！"));
        adminEdit_->setFocus();
        return false;
    }
    out->adminEditMemo = adminEditMemo_->toPlainText();
    out->ifOneNo = veto_->isChecked();
    out->oneNoMemo = oneNoMemo_->toPlainText();
    out->judge = judge_->toPlainText();
    return true;
}

bool TfrmModify::saveCorrection() {
    // Having nothing to store counts as success, which lets mayLeaveObject and closing go on.
    if (!object_ || !dirty_) return true;
    CorrectionInput in;
    if (!readInput(&in)) return false;
    db::Outcome o;
    if (!widgets::guarded([&] { o = SaveModify(db_, object_->eoId, userId_, in); })) return false;
    if (!o) {
        widgets::ShowWarning(o.message);
        return false;
    }
    // Re-reading after a successful save shows the stored sums and clears dirty_.
    openObjectNode(object_->eoId, name_->text());
    return true;
}

void TfrmModify::SaveCmdClick() {
    saveCorrection();
}

bool TfrmModify::mayLeaveObject() {
    if (!object_ || !dirty_) return true;
    // The save choice runs saveCorrection, and its false result is what is handed back.
    return widgets::MayLeaveUnsavedWork([this] { return saveCorrection(); }, {});
}

void TfrmModify::closeEvent(QCloseEvent* event) {
    // The "退 出" button, the window's close box and the end of the program all come here.
    if (!mayLeaveObject()) {
        // Ignoring the event keeps the window open with the unsaved input.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmModify::CancelCmdClick() {
    // Cancelling drops the edits by reading the stored object again.
    if (object_) openObjectNode(object_->eoId, name_->text());
}

void TfrmModify::ComitCmdClick() {
    // Submit asks for confirmation first. It sends whatever the fields hold now, whether or not
    // they changed.
    if (!widgets::AskConfirm(tr("是否提交本次修正结果?")) || !object_) return;
    CorrectionInput in;
    if (!readInput(&in)) return;
    db::Outcome o;
    if (!widgets::guarded([&] { o = SubmitFinalCorrection(db_, object_->eoId, userId_, in); }))
        return;
    if (!o) {
        widgets::ShowWarning(o.message);
        return;
    }
    openObjectNode(object_->eoId, name_->text());
}

void TfrmModify::QuitCmdClick() {
    closeWorkWindow(this);
}

bool TfrmModify::eventFilter(QObject* watched, QEvent* event) {
    // Only double clicks while an object is open are handled; everything else goes to the base
    // filter.
    if (event->type() == QEvent::MouseButtonDblClick && object_) {
        const struct {
            QPlainTextEdit* memo;
            QString heading;
        } memos[] = {{adminEditMemo_, tr("最终修正描述")},
                     {oneNoMemo_, tr("否决原因记录")},
                     {judge_, tr("考核结果总体评价")}};
        for (const auto& m : memos) {
            if (watched != m.memo->viewport()) continue;
            openMemoField(m.memo, m.heading, this);
            // Returning true consumes the double click, so the editor does not also handle it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zelta::appraisal
