/*
 * A dialog of pay levels and their rules, working in Manage or Select mode. The left list comes
 * from ListPayLevels, and each item keeps the level id. Choosing a level loads its PayLevelRules
 * into rules_ and shows them in two PayRuleModel grids plus the isOgn check box and the ognLevel
 * combo. Edits set dirty_, in Manage mode only. Changing row, adding, renaming, refreshing and
 * closing all call offerToSave before rules_ is replaced or dropped. loading_ silences the control
 * handlers while the code sets those controls itself. In Select mode nothing can be edited, and
 * PickPayLevel returns the id that OKCmdClick stores.
 */
#include "pay/ui/TfrmPostClass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "pay/ui/PayRuleModel.h"
#include "pay/ui/PayUi.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::pay {

namespace {

// Both rule grids share this setup: one cell selected at a time, with columns stretched to fill
// the width.
QTableView* makeRuleGrid(PayRuleModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return grid;
}

}  // namespace

TfrmPostClass::TfrmPostClass(db::Database& db, Mode mode, QWidget* parent)
    : QDialog(parent),
      db_(db),
      mode_(mode),
      modModel_(new PayRuleModel(this)),
      ognModel_(new PayRuleModel(this)) {
    setWindowTitle(tr("工资级别设置"));
    resize(820, 560);

    PLList_ = new QListWidget(this);
    stylePayList(PLList_);
    PLList_->setContextMenuPolicy(Qt::CustomContextMenu);
    PLName_ = new QLabel(this);
    PLName_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e99;"));
    EmpGrid_ = makeRuleGrid(modModel_, this);
    OgnGrid_ = makeRuleGrid(ognModel_, this);
    DBCheckBox1_ = new QCheckBox(tr(" + 机构绩效工资"), this);
    OgnLevel_ = new QComboBox(this);
    // Each item's data is its own number, so the combo index equals the unit level, which
    // showRules and the index handler rely on.
    for (int n = 0; n <= kMaxOgnLevel; ++n) OgnLevel_->addItem(QString::number(n), n);

    menu_ = new QMenu(this);
    N1_ = menu_->addAction(tr("添 加"));
    N3_ = menu_->addAction(tr("删 除"));
    N6_ = menu_->addAction(tr("编 辑"));
    menu_->addSeparator();
    N5_ = menu_->addAction(tr("刷 新"));
    // These shortcuts act only on PLList_: FormShow adds the actions there in Manage mode with a
    // widget-with-children context.
    N1_->setShortcut(QKeySequence(Qt::Key_Insert));
    N3_->setShortcut(QKeySequence::Delete);
    N6_->setShortcut(QKeySequence(Qt::Key_F2));
    N5_->setShortcut(QKeySequence::Refresh);

    SaveCmd_ = new QPushButton(tr("保 存"), this);
    CancelCmd_ = new QPushButton(tr("取 消"), this);
    dxButton3_ = new QPushButton(tr("退 出"), this);
    OKCmd_ = new QPushButton(tr("确 定"), this);
    CanCmd_ = new QPushButton(tr("取 消"), this);

    // Left: the levels. Right: caption, employee rules, unit settings, unit rules.
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(
        mode_ == Mode::Manage ? tr("工资级别（右键添加、删除、编辑）") : tr("工资级别"), left));
    leftLayout->addWidget(PLList_);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(PLName_);
    rightLayout->addWidget(new QLabel(tr("员工绩效工资（按员工本人的考核分档）"), right));
    rightLayout->addWidget(EmpGrid_, 1);
    auto* ognRow = new QHBoxLayout;
    ognRow->addWidget(DBCheckBox1_);
    ognRow->addSpacing(16);
    ognRow->addWidget(new QLabel(tr("加第"), right));
    ognRow->addWidget(OgnLevel_);
    ognRow->addWidget(new QLabel(tr("层机构的绩效工资"), right));
    ognRow->addStretch();
    rightLayout->addLayout(ognRow);
    rightLayout->addWidget(new QLabel(tr("机构绩效工资（按所在机构的考核分档）"), right));
    rightLayout->addWidget(OgnGrid_, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({220, 580});

    managePanel_ = new QWidget(this);
    auto* manageRow = new QHBoxLayout(managePanel_);
    manageRow->setContentsMargins(0, 0, 0, 0);
    manageRow->addStretch();
    manageRow->addWidget(SaveCmd_);
    manageRow->addWidget(CancelCmd_);
    manageRow->addWidget(dxButton3_);
    selectPanel_ = new QWidget(this);
    auto* selectRow = new QHBoxLayout(selectPanel_);
    selectRow->setContentsMargins(0, 0, 0, 0);
    selectRow->addStretch();
    selectRow->addWidget(OKCmd_);
    selectRow->addWidget(CanCmd_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addWidget(managePanel_);
    layout->addWidget(selectPanel_);

    connect(PLList_, &QListWidget::currentRowChanged, this, &TfrmPostClass::PLListClick);
    connect(PLList_, &QListWidget::itemDoubleClicked, this, &TfrmPostClass::PLListDblClick);
    // In Select mode the menu never opens, and FormShow has also disabled its actions.
    connect(PLList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (mode_ == Mode::Manage) menu_->popup(PLList_->viewport()->mapToGlobal(pos));
    });
    connect(N1_, &QAction::triggered, this, &TfrmPostClass::N1Click);
    connect(N3_, &QAction::triggered, this, &TfrmPostClass::N3Click);
    connect(N5_, &QAction::triggered, this, &TfrmPostClass::N5Click);
    connect(N6_, &QAction::triggered, this, &TfrmPostClass::N6Click);
    connect(SaveCmd_, &QPushButton::clicked, this, &TfrmPostClass::SaveCmdClick);
    connect(CancelCmd_, &QPushButton::clicked, this, &TfrmPostClass::CancelCmdClick);
    connect(dxButton3_, &QPushButton::clicked, this, &QDialog::accept);
    connect(OKCmd_, &QPushButton::clicked, this, &TfrmPostClass::OKCmdClick);
    connect(CanCmd_, &QPushButton::clicked, this, &QDialog::reject);
    // Any edit in either grid marks the level dirty, and a value the model rejects is shown as a
    // warning instead.
    for (PayRuleModel* m : {modModel_, ognModel_}) {
        connect(m, &PayRuleModel::edited, this, [this] { setDirty(true); });
        connect(m, &PayRuleModel::refused, this,
                [](const QString& text) { widgets::ShowWarning(text); });
    }
    connect(DBCheckBox1_, &QCheckBox::toggled, this, [this](bool on) {
        // loading_ keeps clearRules and showRules from marking the level dirty when they set the
        // box. Without a loaded level, rules_ is empty and nothing is changed.
        if (loading_ || !rules_) return;
        rules_->level.isOgn = on;
        setDirty(true);
    });
    // The index is -1 when the combo has no current item, and that is ignored.
    connect(OgnLevel_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_ || !rules_ || index < 0) return;
        rules_->level.ognLevel = OgnLevel_->itemData(index).toInt();
        setDirty(true);
    });

    widgets::ImeSwitcher::stamp(this);
    // FormShow sets the mode's panels and editability first. ListLevels then fills the list with
    // no level chosen.
    FormShow();
    ListLevels();
}

void TfrmPostClass::FormShow() {
    const bool manage = mode_ == Mode::Manage;
    managePanel_->setVisible(manage);
    selectPanel_->setVisible(!manage);
    for (QAction* a : {N1_, N3_, N5_, N6_}) {
        a->setEnabled(manage);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (manage) PLList_->addAction(a);
    }
    modModel_->setEditable(manage);
    ognModel_->setEditable(manage);
    // In Manage mode a cell is edited by double-click, the edit key or typing; Select mode allows
    // no editing.
    const auto triggers = manage ? QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers;
    EmpGrid_->setEditTriggers(triggers);
    OgnGrid_->setEditTriggers(triggers);
    DBCheckBox1_->setEnabled(manage);
    OgnLevel_->setEnabled(manage);
    OKCmd_->setDefault(!manage);
    setDirty(false);
}

void TfrmPostClass::ListLevels() {
    std::vector<PayLevel> levels;
    widgets::guarded([&] { levels = ListPayLevels(db_); });
    {
        // Without the blocker, clearing and refilling would emit currentRowChanged and run
        // PLListClick, and with it offerToSave, for each change.
        const QSignalBlocker block(PLList_);
        PLList_->clear();
        for (const PayLevel& l : levels) {
            auto* item = new QListWidgetItem(payIcon(), l.name, PLList_);
            item->setData(Qt::UserRole, l.id);
        }
        PLList_->setCurrentRow(-1);
    }
    // This drops rules_ without asking. Callers that may hold edits, such as N1Click, N5Click and
    // N6Click, call offerToSave first.
    clearRules();
}

qint64 TfrmPostClass::selectedId() const {
    const QListWidgetItem* item = PLList_->currentItem();
    // 0 stands for "no level": there is no current item, or it is current but not selected.
    // N3Click and N6Click then do nothing.
    return item && item->isSelected() ? item->data(Qt::UserRole).toLongLong() : 0;
}

QString TfrmPostClass::selectedName() const {
    const QListWidgetItem* item = PLList_->currentItem();
    return item ? item->text() : QString();
}

void TfrmPostClass::selectLevel(int row) {
    if (row < 0 || row >= PLList_->count()) {
        PLList_->setCurrentRow(-1);
        // Called directly because setCurrentRow(-1) emits no currentRowChanged when the row is
        // already -1, and the right side must still be reset.
        PLListClick();
        return;
    }
    PLList_->setCurrentRow(row);
}

void TfrmPostClass::clearRules() {
    rules_.reset();
    PLName_->clear();
    modModel_->setRows({});
    ognModel_->setRows({});
    loading_ = true;
    DBCheckBox1_->setChecked(false);
    OgnLevel_->setCurrentIndex(0);
    loading_ = false;
    setDirty(false);
    // With no level shown there is nothing to pick, so OK is disabled.
    OKCmd_->setEnabled(false);
}

void TfrmPostClass::PLListClick() {
    // offerToSave returns true when rules_ is empty, so rules_ is always set inside this branch.
    if (!offerToSave()) {
        // Kept (not saved, or the user stays): the list goes back to the level being edited.
        const QSignalBlocker block(PLList_);
        for (int i = 0; i < PLList_->count(); ++i)
            if (PLList_->item(i)->data(Qt::UserRole).toLongLong() == rules_->level.id)
                PLList_->setCurrentRow(i);
        return;
    }
    // An id of 0 means no row is current, and the right side is cleared.
    const qint64 id =
        PLList_->currentRow() >= 0 ? PLList_->currentItem()->data(Qt::UserRole).toLongLong() : 0;
    if (!id) {
        clearRules();
        return;
    }
    std::optional<PayLevelRules> loaded;
    // guarded returns false when the load fails, and the right side is then cleared instead of
    // showing old rules.
    if (!widgets::guarded([&] { loaded = LoadPayRules(db_, id); })) {
        clearRules();
        return;
    }
    if (!loaded) {  // deleted by someone else meanwhile
        widgets::ShowInfo(tr("该级别已不存在！"));
        ListLevels();
        return;
    }
    rules_ = std::move(loaded);
    showRules();
}

void TfrmPostClass::showRules() {
    PLName_->setText(tr("当前：%1").arg(rules_->level.name));
    modModel_->setRows(rules_->employee);
    ognModel_->setRows(rules_->unit);
    loading_ = true;
    DBCheckBox1_->setChecked(rules_->level.isOgn);
    // A stored level above kMaxOgnLevel shows as kMaxOgnLevel and a negative one as 0. Because
    // loading_ is set, rules_ keeps the stored value unless the user picks another.
    OgnLevel_->setCurrentIndex(qBound(0, rules_->level.ognLevel, kMaxOgnLevel));
    loading_ = false;
    setDirty(false);
    OKCmd_->setEnabled(true);
}

void TfrmPostClass::setDirty(bool dirty) {
    // Select mode can never become dirty, so its hidden Save and Cancel buttons stay disabled and
    // done never asks.
    dirty_ = dirty && mode_ == Mode::Manage;
    SaveCmd_->setEnabled(dirty_);
    CancelCmd_->setEnabled(dirty_);
}

// Unsaved rule edits are not dropped silently when the user moves on.
bool TfrmPostClass::offerToSave() {
    // Nothing is at risk without edits or without a loaded level.
    if (!dirty_ || !rules_) return true;
    return widgets::MayLeaveUnsavedWork(
        [this] {
            SaveCmdClick();
            // SaveCmdClick returns nothing but leaves dirty_ set on any failure, so !dirty_
            // reports whether the save worked.
            return !dirty_;
        },
        [this] { setDirty(false); }, tr("“%1”的修改尚未保存，是否保存？").arg(rules_->level.name));
}

void TfrmPostClass::PLListDblClick() {
    // In Select mode a double-click picks the level; in Manage mode it renames it.
    if (mode_ == Mode::Select)
        OKCmdClick();
    else
        N6Click();
}

void TfrmPostClass::N1Click() {
    if (mode_ != Mode::Manage) return;
    const QString name = widgets::InputText(tr("添加工资级别"), tr("新工资级别名称："), QString());
    // An empty name, including a cancelled input, adds nothing.
    if (name.isEmpty()) return;
    // Only exact matches against the names now listed are caught. Any other rejection comes back
    // in the outcome message.
    for (int i = 0; i < PLList_->count(); ++i) {
        if (PLList_->item(i)->text() == name) {
            widgets::ShowError(tr("新建失败：级别有重复！"));
            return;
        }
    }
    // Asked only after the name passes, since the ListLevels below drops the loaded rules.
    if (!offerToSave()) return;
    PayOutcome out;
    if (!widgets::guarded([&] { out = CreatePayLevel(db_, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListLevels();
}

void TfrmPostClass::N3Click() {
    const qint64 id = selectedId();
    if (mode_ != Mode::Manage || !id) return;
    widgets::ShowWarning(tr("注意：该级别下员工的绩效工资将不能发放！\n×××请谨慎处理×××"));
    if (!widgets::AskConfirm(tr("确实要删除当前级别吗？"))) return;
    // The level is about to be removed, so pending edits are dropped rather than offered for
    // saving.
    setDirty(false);
    db::Outcome out;
    if (!widgets::guarded([&] { out = DeletePayLevel(db_, id); })) return;
    if (!out) widgets::ShowError(out.message);
    ListLevels();
}

void TfrmPostClass::N5Click() {
    if (mode_ != Mode::Manage) return;
    if (!offerToSave()) return;
    ListLevels();
}

void TfrmPostClass::N6Click() {
    const qint64 id = selectedId();
    if (mode_ != Mode::Manage || !id) return;
    const QString current = selectedName();
    const QString name = widgets::InputText(tr("编辑工资级别名称"), tr("新级别名称："), current);
    // An empty or unchanged name writes nothing and does not ask about saving.
    if (name.isEmpty() || name == current) return;
    if (!offerToSave()) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = RenamePayLevel(db_, id, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListLevels();
}

void TfrmPostClass::SaveCmdClick() {
    if (!rules_ || !dirty_) return;
    // The grids' rows are copied into rules_ before writing. If the write fails, rules_ keeps the
    // edits and the level stays dirty.
    rules_->employee = modModel_->rows();
    rules_->unit = ognModel_->rows();
    db::Outcome out;
    if (!widgets::guarded([&] { out = SavePayRules(db_, *rules_); })) return;
    if (!out) {
        widgets::ShowError(out.message);
        return;
    }
    setDirty(false);
}

void TfrmPostClass::CancelCmdClick() {
    if (!rules_) return;
    // Cancel reloads the stored rules, dropping all edits. If the level can no longer be loaded,
    // the whole list is rebuilt.
    std::optional<PayLevelRules> loaded;
    widgets::guarded([&] { loaded = LoadPayRules(db_, rules_->level.id); });
    if (!loaded) {
        ListLevels();
        return;
    }
    rules_ = std::move(loaded);
    showRules();
}

void TfrmPostClass::OKCmdClick() {
    if (mode_ != Mode::Select || PLList_->currentRow() < 0) return;
    // chosen_ is set only here, so closing the picker any other way leaves it as it was.
    chosen_ = PLList_->currentItem()->data(Qt::UserRole).toLongLong();
    accept();
}

void TfrmPostClass::done(int result) {
    // accept and reject both end here, so "退 出", "取 消", Esc and the close box all ask about
    // unsaved rules in Manage mode.
    if (mode_ == Mode::Manage && dirty_ && !offerToSave())
        return;  // a failed save keeps the window
    QDialog::done(result);
}

qint64 PickPayLevel(db::Database& db, QWidget* parent) {
    // The dialog runs in Select mode, and its chosen level is returned whatever exec returns.
    TfrmPostClass picker(db, TfrmPostClass::Mode::Select, parent);
    picker.exec();
    return picker.chosenLevel();
}

}  // namespace zelta::pay
