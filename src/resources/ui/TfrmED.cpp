/*
 * Edits the weighted KPI lines of one template from a TemplateListModel and moves between its rows
 * through the RecordEditorDialog navigation. items_ holds the lines and their pending changes.
 * model_ shows them, and its changed signal drives updateState, which enables the buttons and
 * colours the weight sum. Saving writes all the lines, then calls requery_ and re-reads the
 * template, so the displayed totals and usable flag come from the database. Export goes through
 * one process-wide handler, and the button is hidden when no handler is set.
 */
#include "resources/ui/TfrmED.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "resources/ui/TemplateItemModel.h"
#include "resources/ui/TemplateListModel.h"
#include "resources/ui/TfrmKPISel.h"
#include "widgets/DetailFields.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmCCShow.h"

namespace zelta::resources {

namespace {

// A function-local static shared by every TfrmED. It stays empty until setExportHandler is called.
TfrmED::ExportHandler& exportHandler() {
    static TfrmED::ExportHandler handler;
    return handler;
}

}  // namespace

// The button's visibility is decided only in the constructor. A handler set here shows the button
// only in dialogs created afterwards.
void TfrmED::setExportHandler(ExportHandler handler) {
    exportHandler() = std::move(handler);
}

TfrmED::TfrmED(db::Database& db, TemplateListModel* list, int row, std::function<void()> requery,
               QWidget* parent)
    : RecordEditorDialog(tr("模板"), tr("添加指标"), tr("删除指标"), parent),
      db_(db),
      list_(list),
      requery_(std::move(requery)) {
    setWindowTitle(tr("考核表模板设计"));
    model_ = new TemplateItemModel(&items_, this);
    const auto readOnly = [this] {
        auto* e = new QLineEdit(this);
        widgets::showReadOnly(e);
        return e;
    };
    name_ = readOnly();
    nowTotal_ = readOnly();
    total_ = readOnly();
    public_ = new QCheckBox(tr("模板公开否"), this);
    usable_ = new QCheckBox(tr("当前模板是否可用"), this);
    // Both boxes only display stored flags: mouse events pass through them and they never take
    // focus.
    for (QCheckBox* c : {public_, usable_}) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
    }
    grid_ = widgets::newItemWeightGrid(
        model_,
        [this](int row) {
            // Row is the grid row. It indexes items_ to show the scales of that line's KPI.
            widgets::ShowKPIScales(db_, items_.items()[static_cast<size_t>(row)].kpiId, this);
        },
        this);
    sum_ = new QLabel(this);

    export_ = new QPushButton(tr("导 出"), this);
    export_->setVisible(static_cast<bool>(exportHandler()));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(tr("模板名称"), this), 0, 0);
    top->addWidget(name_, 0, 1, 1, 3);
    top->addWidget(public_, 0, 4);
    top->addWidget(new QLabel(tr("指标权重和"), this), 1, 0);
    top->addWidget(nowTotal_, 1, 1);
    top->addWidget(new QLabel(tr("模板总分"), this), 1, 2);
    top->addWidget(total_, 1, 3);
    top->addWidget(usable_, 1, 4);
    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(tr("权重和（为100时该模板可用）："), this));
    footer->addWidget(sum_);
    footer->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(footer);
    layout->addLayout(newButtonRow({export_}));
    resize(700, 520);

    connect(model_, &TemplateItemModel::changed, this, &TfrmED::updateState);
    connect(add_, &QPushButton::clicked, this, &TfrmED::AddClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmED::DeleteClick);
    connect(save_, &QPushButton::clicked, this, &TfrmED::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmED::CancelCmdClick);
    connect(export_, &QPushButton::clicked, this, [this] {
        // The handler is checked again at click time, and nothing is exported for a template whose
        // id is 0.
        if (exportHandler() && current_.id) exportHandler()(db_, current_.id, this);
    });
    widgets::ImeSwitcher::stamp(this);
    moveTo(row);
}

int TfrmED::recordCount() const {
    return list_->rowCount();
}

void TfrmED::moveTo(int row) {
    // Out-of-range rows are ignored and the current template stays as it was.
    if (row < 0 || row >= list_->rowCount()) return;
    row_ = row;
    current_ = *list_->rowAt(row);
    showTemplate();
    // Moving on drops the local changes of the template left.
    widgets::guarded([&] { items_.load(db_, current_.id); });
    model_->reset();
}

void TfrmED::showTemplate() {
    name_->setText(current_.name);
    public_->setChecked(current_.isPublic);
    nowTotal_->setText(QString::number(current_.nowTotal));
    total_->setText(QString::number(current_.total));
    usable_->setChecked(current_.usable);
    widgets::showTextStarts(this);
}

void TfrmED::updateState() {
    const bool pending = items_.hasPendingChanges();
    const int sum = items_.weightSum();
    sum_->setText(QString::number(sum));
    // The sum is blue only at exactly 100. Example: weights 40, 30 and 20 give 90, which shows
    // red.
    sum_->setStyleSheet(sum == 100 ? QStringLiteral("color: blue; font-weight: bold")
                                   : QStringLiteral("color: #c00000; font-weight: bold"));
    save_->setEnabled(pending);
    cancel_->setEnabled(pending);
    // Export is blocked while changes are unsaved, so the exported sheet always matches what is
    // stored.
    export_->setEnabled(!pending);
    delete_->setEnabled(items_.size() > 0);
    // The navigation buttons depend only on whether the template list has any rows.
    for (QPushButton* b : {first_, prior_, next_, last_}) b->setEnabled(list_->rowCount() > 0);
}

void TfrmED::addKPIs(const std::vector<Kpi>& kpis) {
    const QStringList duplicates = items_.addKPIs(kpis);
    model_->reset();
    // addKPIs returns one message per KPI already in the template. Each message is shown in turn
    // after the grid is refreshed.
    for (const QString& d : duplicates) widgets::ShowInfo(d);
    if (items_.size() > 0)
        grid_->setCurrentIndex(model_->index(items_.size() - 1, TemplateItemModel::ColPoint));
}

void TfrmED::AddClick() {
    TfrmKPISel dialog(db_, this);
    if (dialog.exec() == QDialog::Accepted) addKPIs(dialog.checkedKpis());
}

void TfrmED::DeleteClick() {
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid() || items_.size() == 0) return;
    items_.remove(at.row());
    model_->reset();
    if (items_.size() > 0)
        grid_->setCurrentIndex(model_->index(std::min(at.row(), items_.size() - 1), 0));
}

void TfrmED::SaveCmdClick() {
    // An edit still open in the grid counts.
    if (QWidget* editor = QApplication::focusWidget(); editor && grid_->isAncestorOf(editor))
        grid_->setFocus();
    ItemsSaveResult result;
    if (!widgets::guarded([&] { result = items_.save(db_); })) return;
    model_->reset();
    if (!result.ok) {
        // On failure only the first message is shown.
        widgets::ShowError(result.messages.value(0));
        return;
    }
    // The template row now carries the new sum and flag.
    const qint64 id = current_.id;
    widgets::guarded([&] {
        requery_();
        if (auto fresh = readTemplate(db_, id)) current_ = *fresh;
    });
    row_ = std::max(list_->rowOf(id), row_ < list_->rowCount() ? row_ : 0);
    showTemplate();
    // Every message except the last is shown as a warning, and the last one as information.
    for (int i = 0; i < result.messages.size(); ++i) {
        const bool last = i == result.messages.size() - 1;
        if (last)
            widgets::ShowInfo(result.messages[i]);
        else
            widgets::ShowWarning(result.messages[i]);
    }
}

void TfrmED::CancelCmdClick() {
    items_.cancel();
    model_->reset();
}

void TfrmED::reject() {
    // Closing is refused while lines are unsaved. The user must save or cancel first.
    if (items_.hasPendingChanges()) {
        widgets::ShowWarning(tr("本模板改动的数据未保存，请保存或取消后再退出！"));
        return;
    }
    QDialog::reject();
}

}  // namespace zelta::resources
