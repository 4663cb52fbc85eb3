/*
 * Edits the KPIs of a list model one record at a time, or starts a new KPI in the class given by
 * tree_ and node_. A row is copied into current_ and shown in three fields. A save writes an
 * edited copy, requeries the list and moves to the row of the saved id. The fields' edits reach
 * current_ only after a save succeeds.
 */
#include "resources/ui/TfrmKPIs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/Session.h"
#include "resources/ui/KpiListModel.h"
#include "widgets/DetailFields.h"
#include "widgets/DoubleClickFilter.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::resources {

TfrmKPIs::TfrmKPIs(db::Database& db, KpiListModel* list, int row, bool addMode, org::TreeKind tree,
                   const org::TreeNode& node, std::function<void()> requery, QWidget* parent)
    : RecordNavigatorDialog(parent),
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

    auto* form = new QFormLayout;
    form->addRow(tr("指标名称"), name_);
    form->addRow(QString(), public_);
    form->addRow(tr("指标描述"), memo_);
    layOut(form);
    resize(520, 360);

    watch(name_, public_, memo_);
    // Double-clicking the name opens it in a larger editor; accepting there writes the text back
    // and turns editing on.
    widgets::DoubleClickFilter::install(name_, [this] {
        widgets::ShowMemoField(
            name_->text(), false, tr("指标名称"),
            [this](const QString& text) {
                name_->setText(text);
                setEditing(true);
                return true;
            },
            this);
    });
    widgets::DoubleClickFilter::installMemoEditor(memo_, tr("指标描述"), this);
    widgets::ImeSwitcher::stamp(this);

    // In add mode the row argument is ignored and a blank KPI for the loaded class is shown
    // instead.
    if (addMode) {
        NewClick();
    } else {
        moveTo(row);
    }
}

int TfrmKPIs::recordCount() const {
    return list_->rowCount();
}

void TfrmKPIs::loadRow(int row) {
    current_ = *list_->rowAt(row);
    showCurrent();
}

void TfrmKPIs::showCurrent() {
    // filling_ is true only while current_ is copied into the fields, marking these changes as the
    // dialog's own.
    filling_ = true;
    name_->setText(current_.name);
    public_->setChecked(current_.isPublic);
    memo_->setPlainText(current_.memo);
    widgets::showTextStarts(this);
    filling_ = false;
}

bool TfrmKPIs::NewClick() {
    const NewKpiResult n = NewKPI(tree_, node_, app::Session::currentUserId());
    if (!n.kpi) {
        // A null kpi means no class could be found for the node; the message names class A or B
        // according to tree_.
        widgets::ShowWarning(tree_ == org::TreeKind::KpiClassB ? tr("新增失败,不能确定指标分类B!")
                                                               : tr("新增失败,不能确定指标分类A!"));
        return false;
    }
    // row_ -1 marks the shown KPI as not yet a row of the list.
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
    // A name of only spaces counts as empty, and nothing is saved.
    if (edited.name.trimmed().isEmpty()) {
        widgets::ShowWarning(tr("名称不能为空!"));
        name_->setFocus();
        return;
    }
    db::Outcome out;
    const bool ran = widgets::guarded([&] {
        out = SaveKPI(db_, edited);
        // The list is requeried only after a successful save, so that rowOf below can find a newly
        // added id.
        if (out) requery_();
    });
    if (!saveSucceeded(ran, out)) return;
    // current_ takes the edits only once saveSucceeded passes; on failure the fields keep what was
    // typed.
    current_ = edited;
    standOn(list_->rowOf(edited.id));
}

}  // namespace zelta::resources
