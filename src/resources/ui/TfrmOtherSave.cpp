/*
 * Copies template emId_ into a group chosen in a template tree, under a name the user edits that
 * starts as the given name. Save is enabled only while the tree has a current group. On success
 * the new template's id is kept in copyId_, and the dialog accepts.
 */
#include "resources/ui/TfrmOtherSave.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Session.h"
#include "resources/AppraisalTemplates.h"
#include "resources/ui/TfrmEMTree.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::resources {

TfrmOtherSave::TfrmOtherSave(db::Database& db, qint64 emId, const QString& name, QWidget* parent)
    : QDialog(parent), db_(db), emId_(emId) {
    setWindowTitle(tr("模板另存为"));
    tree_ = new TfrmEMTree(db, false, this);
    name_ = new QLineEdit(name, this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    save_->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(tr("模板新名称"), name_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("保存到分组："), this));
    layout->addWidget(tree_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, 460);

    tree_->loadTree();
    // follow runs once after loadTree, so Save starts disabled when no group is current, and again
    // on every change of the current item.
    const auto follow = [this] { save_->setEnabled(tree_->currentClass().has_value()); };
    connect(tree_, &QTreeWidget::currentItemChanged, this, follow);
    follow();
    connect(save_, &QPushButton::clicked, this, &TfrmOtherSave::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
    name_->setFocus();
    name_->selectAll();
}

void TfrmOtherSave::SaveCmdClick() {
    const auto group = tree_->currentClass();
    if (!group) return;
    SaveAsResult r;
    // If guarded reports that the call did not complete, the dialog stays open and nothing more is
    // shown here.
    if (!widgets::guarded([&] {
            r = SaveTemplateAs(db_, emId_, group->id, name_->text(), app::Session::currentUserId(),
                               app::Session::currentUserName(), QDate::currentDate());
        }))
        return;
    if (r.ok) {
        copyId_ = r.newId;
        widgets::ShowInfo(r.message);
        accept();
    } else if (name_->text().trimmed().isEmpty()) {
        widgets::ShowWarning(r.message);
        name_->setFocus();
    } else {
        widgets::ShowError(r.message);
    }
}

}  // namespace zelta::resources
