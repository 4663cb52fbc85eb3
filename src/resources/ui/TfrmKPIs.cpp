#include "resources/ui/TfrmKPIs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Session.h"
#include "app/ui/ImeSwitcher.h"
#include "app/ui/Prompter.h"
#include "app/ui/TfrmShowMemo.h"
#include "org/ui/OrgUi.h"
#include "resources/ui/DoubleClickFilter.h"
#include "resources/ui/KpiListModel.h"

namespace zelta::resources {

TfrmKPIs::TfrmKPIs(db::Database& db, KpiListModel* list, int row, bool addMode, org::TreeKind tree,
                   const org::TreeNode& node, std::function<void()> requery, QWidget* parent)
    : QDialog(parent),
      db_(db),
      list_(list),
      tree_(tree),
      node_(node),
      requery_(std::move(requery)) {
    setWindowTitle(tr("指标管理"));
    name_ = new QLineEdit(this);
    name_->setToolTip(tr("双击可在大窗口中编辑"));
    public_ = new QCheckBox(tr("指标公开否"), this);
    memo_ = new QPlainTextEdit(this);
    memo_->setToolTip(tr("双击可在大窗口中编辑"));
    const auto navButton = [this](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QPushButton(style()->standardIcon(icon), QString(), this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    first_ = navButton(QStyle::SP_MediaSkipBackward, tr("第一条"));
    prior_ = navButton(QStyle::SP_MediaSeekBackward, tr("上一条"));
    next_ = navButton(QStyle::SP_MediaSeekForward, tr("下一条"));
    last_ = navButton(QStyle::SP_MediaSkipForward, tr("最后一条"));
    new_ = new QPushButton(tr("新 增"), this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(tr("指标名称"), name_);
    form->addRow(QString(), public_);
    form->addRow(tr("指标描述"), memo_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {first_, prior_, next_, last_}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {new_, save_, cancel_, exit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 360);

    const auto changed = [this] {
        if (!filling_) setEditing(true);
    };
    connect(name_, &QLineEdit::textEdited, this, changed);
    connect(public_, &QCheckBox::toggled, this, changed);
    connect(memo_, &QPlainTextEdit::textChanged, this, changed);
    connect(first_, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(prior_, &QPushButton::clicked, this, [this] { moveTo(row_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveTo(row_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { moveTo(list_->rowCount() - 1); });
    connect(new_, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(save_, &QPushButton::clicked, this, &TfrmKPIs::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmKPIs::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmKPIs::reject);
    DoubleClickFilter::install(name_, [this] {
        app::ShowMemoField(
            name_->text(), false, tr("指标名称"),
            [this](const QString& text) {
                name_->setText(text);
                setEditing(true);
                return true;
            },
            this);
    });
    DoubleClickFilter::install(memo_->viewport(), [this] {
        app::ShowMemoField(
            memo_->toPlainText(), false, tr("指标描述"),
            [this](const QString& text) {
                memo_->setPlainText(text);
                return true;
            },
            this);
    });
    app::ImeSwitcher::stamp(this);

    if (addMode) {
        NewClick();
    } else {
        moveTo(row);
    }
}

void TfrmKPIs::moveTo(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    row_ = row;
    current_ = *list_->rowAt(row);
    showCurrent();
    setEditing(false);
}

void TfrmKPIs::showCurrent() {
    filling_ = true;
    name_->setText(current_.name);
    public_->setChecked(current_.isPublic);
    memo_->setPlainText(current_.memo);
    filling_ = false;
}

void TfrmKPIs::setEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : {first_, prior_, next_, last_, new_}) b->setEnabled(!editing);
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    new_->setDefault(!editing);
    save_->setDefault(editing);
}

bool TfrmKPIs::NewClick() {
    const NewKpiResult n = NewKPI(tree_, node_, app::Session::currentUserId());
    if (!n.kpi) {
        app::ShowWarning(tree_ == org::TreeKind::KpiClassB ? tr("新增失败,不能确定指标分类B!")
                                                           : tr("新增失败,不能确定指标分类A!"));
        return false;
    }
    row_ = -1;
    current_ = *n.kpi;
    showCurrent();
    setEditing(true);
    name_->setFocus();
    return true;
}

void TfrmKPIs::SaveCmdClick() {
    if (!editing_) return;
    Kpi edited = current_;
    edited.name = name_->text();
    edited.isPublic = public_->isChecked();
    edited.memo = memo_->toPlainText();
    if (edited.name.trimmed().isEmpty()) {
        app::ShowWarning(tr("名称不能为空!"));
        name_->setFocus();
        return;
    }
    db::Outcome out;
    const bool ran = org::guarded([&] {
        out = SaveKPI(db_, edited);
        if (out) requery_();
    });
    if (!ran || !out) {
        if (ran) app::ShowError(out.message);
        reject();
        return;
    }
    current_ = edited;
    row_ = list_->rowOf(edited.id);
    setEditing(false);
    if (row_ < 0 && list_->rowCount() > 0) moveTo(0);  // filtered away: stand on the first row
}

void TfrmKPIs::CancelCmdClick() {
    if (row_ >= 0) {
        moveTo(row_);
    } else if (list_->rowCount() > 0) {
        moveTo(0);
    } else {
        setEditing(false);
        QDialog::reject();
    }
}

void TfrmKPIs::reject() {
    if (editing_) {
        if (!app::AskConfirm(tr("您改动的数据还未提交,确定退出吗?"))) return;
        setEditing(false);
    }
    QDialog::reject();
}

}  // namespace zelta::resources
