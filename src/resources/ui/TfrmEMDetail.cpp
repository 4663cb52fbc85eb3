#include "resources/ui/TfrmEMDetail.h"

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
#include "db/SqlValue.h"
#include "org/ui/OrgUi.h"
#include "resources/ui/DoubleClickFilter.h"
#include "resources/ui/TemplateListModel.h"

namespace zelta::resources {

TfrmEMDetail::TfrmEMDetail(db::Database& db, TemplateListModel* list, int row, bool addMode,
                           const org::TreeNode& group, std::function<void()> requery,
                           QWidget* parent)
    : QDialog(parent), db_(db), list_(list), group_(group), requery_(std::move(requery)) {
    setWindowTitle(tr("考核表模板管理"));
    name_ = new QLineEdit(this);
    public_ = new QCheckBox(tr("模板公开否"), this);
    describe_ = new QPlainTextEdit(this);
    describe_->setToolTip(tr("双击可在大窗口中编辑"));
    const auto readOnly = [this] {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    nowTotal_ = readOnly();
    total_ = readOnly();
    createMan_ = readOnly();
    createTime_ = readOnly();
    usable_ = new QCheckBox(tr("当前模板是否可用"), this);
    usable_->setAttribute(Qt::WA_TransparentForMouseEvents);
    usable_->setFocusPolicy(Qt::NoFocus);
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
    form->addRow(tr("模板名称"), name_);
    form->addRow(QString(), public_);
    form->addRow(tr("模板描述"), describe_);
    form->addRow(tr("指标权重和"), nowTotal_);
    form->addRow(tr("模板总分"), total_);
    form->addRow(QString(), usable_);
    form->addRow(tr("创 建 人"), createMan_);
    form->addRow(tr("创建时间"), createTime_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {first_, prior_, next_, last_}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {new_, save_, cancel_, exit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 440);

    const auto changed = [this] {
        if (!filling_) setEditing(true);
    };
    connect(name_, &QLineEdit::textEdited, this, changed);
    connect(public_, &QCheckBox::toggled, this, changed);
    connect(describe_, &QPlainTextEdit::textChanged, this, changed);
    connect(first_, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(prior_, &QPushButton::clicked, this, [this] { moveTo(row_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveTo(row_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { moveTo(list_->rowCount() - 1); });
    connect(new_, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(save_, &QPushButton::clicked, this, &TfrmEMDetail::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmEMDetail::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmEMDetail::reject);
    DoubleClickFilter::install(describe_->viewport(), [this] {
        app::ShowMemoField(
            describe_->toPlainText(), false, tr("模板描述"),
            [this](const QString& text) {
                describe_->setPlainText(text);
                return true;
            },
            this);
    });
    app::ImeSwitcher::stamp(this);

    if (addMode)
        ready_ = NewClick();
    else
        moveTo(row);
}

void TfrmEMDetail::moveTo(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    row_ = row;
    current_ = *list_->rowAt(row);
    showCurrent();
    setEditing(false);
}

void TfrmEMDetail::showCurrent() {
    filling_ = true;
    name_->setText(current_.name);
    public_->setChecked(current_.isPublic);
    describe_->setPlainText(current_.describe);
    nowTotal_->setText(QString::number(current_.nowTotal));
    total_->setText(QString::number(current_.total));
    usable_->setChecked(current_.usable);
    createMan_->setText(current_.createMan);
    createTime_->setText(db::formatDate(current_.createTime));
    filling_ = false;
}

void TfrmEMDetail::setEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : {first_, prior_, next_, last_, new_}) b->setEnabled(!editing);
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    new_->setDefault(!editing);
    save_->setDefault(editing);
}

bool TfrmEMDetail::NewClick() {
    if (group_.isRoot()) {
        app::ShowWarning(tr("新增失败,不能确定模板分组!"));
        return false;
    }
    NewTemplateResult n;
    if (!org::guarded([&] {
            n = NewTemplate(db_, group_, app::Session::currentUserId(),
                            app::Session::currentUserName(), QDate::currentDate());
        }))
        return false;
    if (!n.row) {
        if (n.refusalIsError)
            app::ShowError(n.refusal);
        else
            app::ShowWarning(n.refusal);
        return false;
    }
    row_ = -1;
    current_ = *n.row;
    showCurrent();
    setEditing(true);
    name_->setFocus();
    return true;
}

void TfrmEMDetail::SaveCmdClick() {
    if (!editing_) return;
    ExamTemplate edited = current_;
    edited.name = name_->text();
    edited.isPublic = public_->isChecked();
    edited.describe = describe_->toPlainText();
    db::Outcome out;
    if (edited.name.trimmed().isEmpty() || edited.createMan.trimmed().isEmpty()) {
        out = SaveTemplate(db_, edited);  // the refusal, nothing written
        app::ShowWarning(out.message);
        name_->setFocus();
        return;
    }
    const bool ran = org::guarded([&] {
        out = SaveTemplate(db_, edited);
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
    if (row_ < 0 && list_->rowCount() > 0) moveTo(0);
}

void TfrmEMDetail::CancelCmdClick() {
    if (row_ >= 0) {
        moveTo(row_);
    } else if (list_->rowCount() > 0) {
        moveTo(0);
    } else {
        setEditing(false);
        QDialog::reject();
    }
}

void TfrmEMDetail::reject() {
    if (editing_) {
        if (!app::AskConfirm(tr("您改动的数据还未提交,确定退出吗?"))) return;
        setEditing(false);
    }
    QDialog::reject();
}

}  // namespace zelta::resources
