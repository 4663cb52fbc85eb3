/*
 * Edits the header of one template from a TemplateListModel and moves along its rows through
 * RecordNavigatorDialog. In add mode it instead creates a new row in group_ through NewTemplate.
 * loadRow copies a list row into current_ and showCurrent fills the fields from it. SaveCmdClick
 * builds an edited copy, saves it, calls requery_ and then stands on the saved id's new row. The
 * weight sum, total, usable flag, creator and creation time are shown read-only, so only the name,
 * public flag and description can be changed here.
 */
#include "resources/ui/TfrmEMDetail.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Session.h"
#include "db/SqlValue.h"
#include "resources/ui/TemplateListModel.h"
#include "widgets/DetailFields.h"
#include "widgets/DoubleClickFilter.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmEMDetail::TfrmEMDetail(db::Database& db, TemplateListModel* list, int row, bool addMode,
                           const org::TreeNode& group, std::function<void()> requery,
                           QWidget* parent)
    : RecordNavigatorDialog(parent),
      db_(db),
      list_(list),
      group_(group),
      requery_(std::move(requery)) {
    setWindowTitle(tr("考核表模板管理"));
    name_ = new QLineEdit(this);
    public_ = new QCheckBox(tr("模板公开否"), this);
    describe_ = new QPlainTextEdit(this);
    describe_->setToolTip(tr("双击可在大窗口中编辑"));
    const auto readOnly = [this] {
        auto* e = new QLineEdit(this);
        widgets::showReadOnly(e);
        return e;
    };
    nowTotal_ = readOnly();
    total_ = readOnly();
    createMan_ = readOnly();
    createTime_ = readOnly();
    usable_ = new QCheckBox(tr("当前模板是否可用"), this);
    // The usable flag is display-only. The user cannot toggle it.
    usable_->setAttribute(Qt::WA_TransparentForMouseEvents);
    usable_->setFocusPolicy(Qt::NoFocus);

    auto* form = new QFormLayout;
    form->addRow(tr("模板名称"), name_);
    form->addRow(QString(), public_);
    form->addRow(tr("模板描述"), describe_);
    form->addRow(tr("指标权重和"), nowTotal_);
    form->addRow(tr("模板总分"), total_);
    form->addRow(QString(), usable_);
    form->addRow(tr("创 建 人"), createMan_);
    form->addRow(tr("创建时间"), createTime_);
    layOut(form);
    resize(520, 440);

    watch(name_, public_, describe_);
    widgets::DoubleClickFilter::installMemoEditor(describe_, tr("模板描述"), this);
    widgets::ImeSwitcher::stamp(this);

    // In add mode nothing is loaded from the list. ready_ records whether NewClick could start a
    // new template.
    if (addMode)
        ready_ = NewClick();
    else
        moveTo(row);
}

int TfrmEMDetail::recordCount() const {
    return list_->rowCount();
}

void TfrmEMDetail::loadRow(int row) {
    current_ = *list_->rowAt(row);
    showCurrent();
}

void TfrmEMDetail::showCurrent() {
    // filling_ is true only while these setters fill the fields from current_.
    filling_ = true;
    name_->setText(current_.name);
    public_->setChecked(current_.isPublic);
    describe_->setPlainText(current_.describe);
    nowTotal_->setText(QString::number(current_.nowTotal));
    total_->setText(QString::number(current_.total));
    usable_->setChecked(current_.usable);
    createMan_->setText(current_.createMan);
    createTime_->setText(db::formatDate(current_.createTime));
    widgets::showTextStarts(this);
    filling_ = false;
}

bool TfrmEMDetail::NewClick() {
    // A new template needs a concrete group, so the tree root is refused before the database is
    // touched.
    if (group_.isRoot()) {
        widgets::ShowWarning(tr("新增失败,不能确定模板分组!"));
        return false;
    }
    NewTemplateResult n;
    if (!widgets::guarded([&] {
            n = NewTemplate(db_, group_, app::Session::currentUserId(),
                            app::Session::currentUserName(), QDate::currentDate());
        }))
        return false;
    // No row means NewTemplate refused. refusalIsError chooses between an error box and a warning.
    if (!n.row) {
        if (n.refusalIsError)
            widgets::ShowError(n.refusal);
        else
            widgets::ShowWarning(n.refusal);
        return false;
    }
    // Row -1 marks a record that is not in the list yet.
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
    // A blank name or creator is still passed to SaveTemplate, which supplies the refusal text.
    // The text is shown as a warning and focus returns to the name.
    if (edited.name.trimmed().isEmpty() || edited.createMan.trimmed().isEmpty()) {
        out = SaveTemplate(db_, edited);  // the refusal, nothing written
        widgets::ShowWarning(out.message);
        name_->setFocus();
        return;
    }
    const bool ran = widgets::guarded([&] {
        out = SaveTemplate(db_, edited);
        // The list is reloaded only after a successful save, and inside the same guard.
        if (out) requery_();
    });
    if (!saveSucceeded(ran, out)) return;
    current_ = edited;
    // After the requery the saved id may be at a different row, so the record is located by id.
    standOn(list_->rowOf(edited.id));
}

}  // namespace zelta::resources
