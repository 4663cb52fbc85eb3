/*
 * The main window of the program. A process-wide registry maps each numbered action to a command,
 * a modal window factory or an MDI child factory; registrations made before the window is built
 * decide, together with the user's rights, which actions are enabled. The constructor creates the
 * actions first, because the menus, toolbar and picture buttons all share those QAction objects,
 * so enabling one action updates every place it appears. Child windows live in an MDI area that is
 * swapped with the picture panel whenever no child is open. Modal windows run through runModal,
 * which deletes them afterwards.
 */
#include "app/ui/TfrmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/DateFormats.h"
#include "app/Session.h"
#include "app/UserContext.h"
#include "app/ui/BackgroundPanel.h"
#include "app/ui/TfrmAbout.h"
#include "app/ui/TfrmAuditLog.h"
#include "app/ui/TfrmBackup.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmInputSet.h"
#include "app/ui/TfrmPwd.h"
#include "app/ui/WorklistPanel.h"
#include "db/AuditTrail.h"
#include "org/OrgDetails.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/Resources.h"

namespace zelta::app {

namespace {

// If command is set, runAction calls it and ignores kind and factory. Otherwise kind chooses
// between an MDI child and a modal window built by factory.
struct Registration {
    WindowKind kind = WindowKind::Modal;
    TfrmMain::WindowFactory factory;
    TfrmMain::Command command;
};

// A function-local static shared by every TfrmMain. Registrations outlive any single window until
// clearRegistrations empties them.
std::map<int, Registration>& registry() {
    static std::map<int, Registration> r;
    return r;
}

// Set by the constructor. The destructor clears it only if it still points to that window, so
// destroying an older instance leaves a newer one in place.
TfrmMain* g_instance = nullptr;

struct ActionSpec {
    const char* name;  // the action's name, also its objectName
    const char* caption;
    const char* icon;  // nullptr: none
};

// Entry i describes action i, so the order must follow the action constants. Captions go through
// tr when createActions builds the actions. Three captions occur twice, once under organisations
// and once under employees.
const ActionSpec kActions[action::Count] = {
    {"OpRight", "权限管理", ":/icons/rights.svg"},
    {"CInfo", "单位信息", nullptr},
    {"OgnInfo", "组织机构/岗位", ":/icons/org.svg"},
    {"EmpInfo", "人员信息", ":/icons/staff.svg"},
    {"SelfInfo", "自定义信息设置", nullptr},
    {"DDMag", "数据字典", nullptr},
    {"CompanyModel", "结果分档模板", ":/icons/grade.svg"},
    {"KPIMag", "考核指标库构建", ":/icons/kpi.svg"},
    {"ExamModel", "考核模板管理", ":/icons/template.svg"},
    {"ExamFlow", "考核流程管理", ":/icons/flow.svg"},
    {"TableDes", "考核表设计", ":/icons/design.svg"},
    {"Self", "自评 / 反馈", ":/icons/self.svg"},
    {"Admin", "主评 / 辅导", ":/icons/admin.svg"},
    {"Modify", "最终修正", nullptr},
    {"PostClass", "工资级别设置", nullptr},
    {"ExamAccTem", "帐套管理", nullptr},
    {"ExamEmpSet", "帐套设置", nullptr},
    {"ExamPayMag", "绩效工资管理", ":/icons/pay.svg"},
    {"Q_OgnCompare", "得分对比分析", nullptr},
    {"Q_OgnCount", "得分统计分析", nullptr},
    {"Q_OgnCase", "结果分布情况", nullptr},
    {"Q_EmpCompare", "得分对比分析", nullptr},
    {"Q_EmpCount", "得分统计分析", nullptr},
    {"Q_EmpCase", "结果分布情况", nullptr},
    {"Q_OgnSearch", "机构考核明细", nullptr},
    {"Q_EmpSearch", "员工考核明细", nullptr},
};

// Which action each picture button runs; the last one pops up the analysis menu instead.
const int kButtonActions[BackgroundPanel::AnalysisButton] = {
    action::OgnInfo,  action::EmpInfo,  action::CompanyModel, action::KPIMag, action::ExamModel,
    action::ExamFlow, action::TableDes, action::Self,         action::Admin,
};

// Adds a separator between each pair of entries and none at the ends; for example, three actions
// give a, separator, b, separator, c.
void addEntries(QMenu* menu, std::initializer_list<QAction*> entries) {
    bool first = true;
    for (QAction* a : entries) {
        if (!first) menu->addSeparator();
        menu->addAction(a);
        first = false;
    }
}

}  // namespace

// Out-of-range indexes are ignored. A new registration replaces any earlier one for the same
// action, including a command.
void TfrmMain::registerAction(int action, WindowKind kind, WindowFactory factory) {
    if (action < 0 || action >= action::Count) return;
    registry()[action] = Registration{kind, std::move(factory), {}};
}

// The kind is stored as Modal but plays no part, because runAction checks command first.
void TfrmMain::registerCommand(int action, Command command) {
    if (action < 0 || action >= action::Count) return;
    registry()[action] = Registration{WindowKind::Modal, {}, std::move(command)};
}

bool TfrmMain::isRegistered(int action) {
    return registry().count(action) > 0;
}
void TfrmMain::clearRegistrations() {
    registry().clear();
}
TfrmMain* TfrmMain::instance() {
    return g_instance;
}

// The order matters: actions come before the menus, toolbar and background that use them.
// createStatusBar sets the session user and audit actor before applyRights decides what is
// enabled. The worklist panel is attached last, once the panel exists.
TfrmMain::TfrmMain(db::Database& db, qint64 loginUserId, QWidget* parent)
    : QMainWindow(parent), db_(db) {
    widgets::initResources();
    g_instance = this;
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    createActions();
    createMenus();
    createToolBar();
    createBackground();
    createStatusBar(loginUserId);
    applyRights(loginUserId);
    WorklistPanel::attachTo(panel_, db_, loginUserId);
    resize(1200, 780);
}

TfrmMain::~TfrmMain() {
    if (g_instance == this) g_instance = nullptr;
}

// Every numbered action starts disabled and only applyRights can enable it. Each one reaches its
// window through runAction by index, which checks again that it is enabled and registered.
void TfrmMain::createActions() {
    for (int i = 0; i < action::Count; ++i) {
        auto* a = new QAction(tr(kActions[i].caption), this);
        a->setObjectName(QString::fromLatin1(kActions[i].name));
        if (kActions[i].icon) a->setIcon(QIcon(QString::fromLatin1(kActions[i].icon)));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, i] { runAction(i); });
        actions_[i] = a;
    }
    passwordAct_ = new QAction(QIcon(QStringLiteral(":/icons/password.svg")), tr("修改密码"), this);
    imeAct_ = new QAction(QIcon(QStringLiteral(":/icons/ime.svg")), tr("输入法设置"), this);
    helpAct_ = new QAction(QIcon(QStringLiteral(":/icons/help.svg")), tr("用户帮助"), this);
    aboutAct_ = new QAction(tr("关        于"), this);
    exitAct_ = new QAction(QIcon(QStringLiteral(":/icons/exit.svg")), tr("退出系统"), this);
    tileAct_ = new QAction(tr("排列显示"), this);
    cascadeAct_ = new QAction(tr("层叠显示"), this);
    minimizeAct_ = new QAction(tr("最小化显示"), this);
    backupAct_ = new QAction(tr("数据备份与恢复"), this);
    backupAct_->setObjectName(QStringLiteral("BackupAct"));
    auditAct_ = new QAction(tr("操作日志"), this);
    auditAct_->setObjectName(QStringLiteral("AuditLogAct"));
    // Backup and audit log stay disabled until applyRights checks the permissions right.
    backupAct_->setEnabled(false);
    auditAct_->setEnabled(false);
    helpAct_->setShortcut(QKeySequence::HelpContents);

    connect(passwordAct_, &QAction::triggered, this, &TfrmMain::openPasswordWindow);
    connect(imeAct_, &QAction::triggered, this, &TfrmMain::openInputMethodWindow);
    connect(helpAct_, &QAction::triggered, this, &TfrmMain::openHelp);
    connect(backupAct_, &QAction::triggered, this, &TfrmMain::openBackupWindow);
    connect(auditAct_, &QAction::triggered, this, &TfrmMain::openAuditLogWindow);
    connect(aboutAct_, &QAction::triggered, this, &TfrmMain::openAbout);
    connect(exitAct_, &QAction::triggered, this, &QWidget::close);
    connect(tileAct_, &QAction::triggered, this, &TfrmMain::tileWindows);
    connect(cascadeAct_, &QAction::triggered, this, &TfrmMain::cascadeWindows);
    connect(minimizeAct_, &QAction::triggered, this, &TfrmMain::minimizeWindows);
}

// The new menu belongs to parent. It reuses the shared actions, so the same entry is enabled or
// greyed alike in the menu bar and in the popup.
QMenu* TfrmMain::analysisMenu(const QString& title, std::initializer_list<int> indexes,
                              QWidget* parent) {
    auto* m = new QMenu(title, parent);
    bool first = true;
    for (int i : indexes) {
        if (!first) m->addSeparator();
        m->addAction(actions_[i]);
        first = false;
    }
    return m;
}

void TfrmMain::createMenus() {
    QMenuBar* bar = menuBar();
    QMenu* sys = bar->addMenu(tr("系统设置"));
    addEntries(sys, {actions_[action::OpRight], backupAct_, auditAct_, imeAct_, passwordAct_});

    QMenu* basic = bar->addMenu(tr("基本信息"));
    addEntries(basic,
               {actions_[action::CInfo], actions_[action::OgnInfo], actions_[action::EmpInfo],
                actions_[action::DDMag], actions_[action::SelfInfo]});

    QMenu* resources = bar->addMenu(tr("考核资料"));
    addEntries(resources, {actions_[action::CompanyModel], actions_[action::KPIMag],
                           actions_[action::ExamModel]});

    QMenu* exam = bar->addMenu(tr("考核管理"));
    addEntries(exam, {actions_[action::ExamFlow], actions_[action::TableDes],
                      actions_[action::Self], actions_[action::Admin], actions_[action::Modify]});

    QMenu* analysis = bar->addMenu(tr("考核统计分析"));
    analysis->addMenu(analysisMenu(tr("机构考核统计分析"),
                                   {action::Q_OgnCompare, action::Q_OgnCount, action::Q_OgnCase},
                                   analysis));
    analysis->addSeparator();
    analysis->addMenu(analysisMenu(tr("员工考核统计分析"),
                                   {action::Q_EmpCompare, action::Q_EmpCount, action::Q_EmpCase},
                                   analysis));
    analysis->addSeparator();
    analysis->addMenu(
        analysisMenu(tr("考核结果查询"), {action::Q_OgnSearch, action::Q_EmpSearch}, analysis));

    QMenu* pay = bar->addMenu(tr("绩效工资管理"));
    pay->addAction(actions_[action::PostClass]);
    pay->addSeparator();
    QMenu* sets = pay->addMenu(tr("绩效工资帐套"));
    addEntries(sets, {actions_[action::ExamAccTem], actions_[action::ExamEmpSet]});
    pay->addSeparator();
    pay->addAction(actions_[action::ExamPayMag]);

    QMenu* windows = bar->addMenu(tr("窗口控制"));
    addEntries(windows, {tileAct_, cascadeAct_, minimizeAct_});

    QMenu* help = bar->addMenu(tr("系统帮助"));
    addEntries(help, {helpAct_, aboutAct_});
    // Hovering a grey entry tells why it is grey.
    for (QMenu* m : bar->findChildren<QMenu*>()) m->setToolTipsVisible(true);
}

void TfrmMain::createToolBar() {
    QToolBar* tb = addToolBar(tr("工具栏"));
    tb->setObjectName(QStringLiteral("MainToolBar"));
    tb->setMovable(false);
    tb->setIconSize(QSize(24, 24));
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tb->addAction(passwordAct_);
    tb->addAction(actions_[action::Self]);
    tb->addAction(actions_[action::Admin]);
    tb->addSeparator();
    tb->addAction(helpAct_);
    tb->addAction(exitAct_);
    // applyRights later replaces these tooltips for the numbered actions. Password, help and exit
    // keep their plain text.
    for (QAction* a : tb->actions()) a->setToolTip(a->text());
}

// The stack holds the picture panel and the MDI area, and updateBackground chooses between them.
// Each picture button follows the enabled state of its action through enabledChanged, so it starts
// disabled here and changes when applyRights enables its action.
void TfrmMain::createBackground() {
    stack_ = new QStackedWidget(this);
    panel_ = new BackgroundPanel(stack_);
    mdi_ = new QMdiArea(stack_);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack_->addWidget(panel_);
    stack_->addWidget(mdi_);
    setCentralWidget(stack_);

    for (int b = 0; b < BackgroundPanel::AnalysisButton; ++b) {
        QToolButton* button = panel_->button(static_cast<BackgroundPanel::Button>(b));
        QAction* a = actions_[kButtonActions[b]];
        const int index = kButtonActions[b];
        button->setEnabled(a->isEnabled());
        connect(a, &QAction::enabledChanged, button, &QWidget::setEnabled);
        connect(button, &QToolButton::clicked, this, [this, index] { runAction(index); });
    }
    // The analysis button offers actions 18 to 25; it is of use while any of them is.
    QToolButton* analysis = panel_->button(BackgroundPanel::AnalysisButton);
    // The analysis button is enabled when at least one of the eight analysis actions is enabled,
    // and disabled when none is.
    const auto updateAnalysis = [this, analysis] {
        bool any = false;
        for (int i = action::Q_OgnCompare; i <= action::Q_EmpSearch; ++i)
            any = any || actions_[i]->isEnabled();
        analysis->setEnabled(any);
    };
    for (int i = action::Q_OgnCompare; i <= action::Q_EmpSearch; ++i)
        connect(actions_[i], &QAction::enabledChanged, analysis, updateAnalysis);
    updateAnalysis();
    connect(analysis, &QToolButton::clicked, this, &TfrmMain::popupAnalysisMenu);
    // Activating a sub window re-checks whether the panel or the MDI area should be shown.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateBackground(); });
    updateBackground();
}

// Five panels: company, which takes the spare width, then department, post, name and the clock.
// The clock's minimum width is the width of a sample date and time plus 24 pixels.
void TfrmMain::createStatusBar(qint64 userId) {
    static const int kWidths[5] = {200, 150, 150, 100, 0};
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (kWidths[i] > 0) l->setMinimumWidth(kWidths[i]);
        if (i == 4)
            l->setMinimumWidth(
                l->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 24);
        status_[i] = l;
        statusBar()->addWidget(l, i == 0 ? 1 : 0);
    }
    statusBar()->setSizeGripEnabled(true);

    QString name, dpt, post, company;
    int scope = 1;
    try {
        name = GetEmployeeField(db_, userId, FieldName);
        scope = GetDataScope(db_, userId);
        company = org::ReadCompanyName(db_);
        dpt = GetEmployeeField(db_, userId, FieldDpt);
        post = GetEmployeeField(db_, userId, FieldPost);
    } catch (const db::DbError& e) {
        widgets::ShowError(e.text());
    }
    Session::setCurrentUser(userId, name, scope);
    db::audit::setActor(userId);  // the audit trail names him for what he changes from now on
    status_[0]->setText(company);
    setWindowTitle(company + tr("--绩效管理专业版"));
    status_[1]->setText(dpt);
    status_[2]->setText(post);
    status_[3]->setText(name);

    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TfrmMain::updateClock);
    clock_->start();
    // Called once right away, so the clock panel is not blank for the first second.
    updateClock();
}

// Each action is enabled only if it is both granted and registered. The tooltip and status tip
// give the reason when it is not, with a missing right taking precedence over a missing
// registration. The picture buttons copy their action's tooltip, and the panel's note lists the
// usable captions.
void TfrmMain::applyRights(qint64 userId) {
    // Every right starts as not granted. If ApplyActionRights throws, every action stays disabled.
    std::array<bool, action::Count> granted{};
    try {
        granted = ApplyActionRights(db_, userId);
    } catch (const db::DbError& e) {
        widgets::ShowError(e.text());  // nothing is granted then
    }
    QStringList usable;
    for (int i = 0; i < action::Count; ++i) {
        QAction* a = actions_[i];
        a->setEnabled(granted[i] && isRegistered(i));
        // A grey entry says why it is grey.
        const QString tip = !granted[i] ? tr("您没有“%1”的使用权限").arg(a->text())
                            : !isRegistered(i) ? tr("“%1”尚未开放").arg(a->text())
                                               : a->text();
        a->setToolTip(tip);
        a->setStatusTip(tip);
        if (a->isEnabled()) usable << a->text();
    }
    // Backups and the audit trail are the administrator's: whoever manages permissions.
    for (QAction* a : {backupAct_, auditAct_}) {
        a->setEnabled(granted[action::OpRight]);
        a->setToolTip(granted[action::OpRight]
                          ? a->text()
                          : tr("您没有“%1”的使用权限").arg(actions_[action::OpRight]->text()));
    }
    for (int b = 0; b < BackgroundPanel::AnalysisButton; ++b)
        panel_->button(static_cast<BackgroundPanel::Button>(b))
            ->setToolTip(actions_[kButtonActions[b]]->toolTip());
    // Duplicate captions, such as the organisation and employee "得分对比分析", are listed only once in
    // the note.
    usable.removeDuplicates();
    panel_->setRightsNote(usable.isEmpty() ? tr("您的权限中暂无可用的功能。如需使用，请联系系统管理"
                                                "员在“系统设置 → 权限管理”中授权。")
                                           : tr("您的权限可使用：%1").arg(usable.join(tr("、"))));
}

// Returns nullptr for an index outside 0 to Count-1, which runAction treats like a disabled
// action.
QAction* TfrmMain::action(int index) const {
    return index >= 0 && index < action::Count ? actions_[index] : nullptr;
}

// Does nothing for disabled or unregistered actions. Child windows are keyed "action:<index>", so
// running action 7 again brings its open window forward instead of making a second one. A modal
// factory gets this window as parent; a child factory gets nullptr, since the MDI area reparents
// it.
void TfrmMain::runAction(int index) {
    QAction* a = action(index);
    if (!a || !a->isEnabled()) return;
    const auto it = registry().find(index);
    if (it == registry().end()) return;
    // Copies: a window may re-register while it runs.
    const Registration reg = it->second;
    if (reg.command) {
        reg.command(*this);
    } else if (reg.kind == WindowKind::Child) {
        openChildWindow(QStringLiteral("action:%1").arg(index),
                        [&reg] { return reg.factory(nullptr); });
    } else if (QWidget* w = reg.factory(this)) {
        runModal(w);
    }
}

// An existing, non-null entry for the key is shown again. Otherwise the factory runs, and if it
// returns null nothing opens.
QMdiSubWindow* TfrmMain::openChildWindow(const QString& key,
                                         const std::function<QWidget*()>& factory) {
    const auto it = children_.find(key);
    if (it != children_.end() && it->second) {
        showChild(it->second);
        return it->second;
    }
    QWidget* content = factory();
    if (!content) return nullptr;
    return adoptChild(key, content);
}

// Both the content and its frame delete themselves on close, and the destroyed connection removes
// the frame whichever one closes first. With an empty key the child is not tracked, so each call
// opens a new one.
QMdiSubWindow* TfrmMain::adoptChild(const QString& key, QWidget* content) {
    widgets::ImeSwitcher::stamp(content);
    content->setAttribute(Qt::WA_DeleteOnClose);
    stack_->setCurrentWidget(mdi_);
    QMdiSubWindow* sub = mdi_->addSubWindow(content);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // If either the frame or the content has no icon, the frame takes the main window's icon.
    if (sub->windowIcon().isNull() || content->windowIcon().isNull())
        sub->setWindowIcon(windowIcon());
    // The child closes itself (an "退 出" button) or is closed by its frame: either way both go.
    connect(content, &QObject::destroyed, sub, &QObject::deleteLater);
    connect(sub, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &TfrmMain::updateBackground); });
    if (!key.isEmpty()) children_[key] = sub;
    showChild(sub);
    return sub;
}

// Switches to the MDI area first, because the panel may still be on top, then maximises the child
// and gives focus to its content.
void TfrmMain::showChild(QMdiSubWindow* sub) {
    stack_->setCurrentWidget(mdi_);
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    sub->widget()->setFocus();
}

// Listed in creation order, skipping hidden frames.
QList<QMdiSubWindow*> TfrmMain::childWindows() const {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* s : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (!s->isHidden()) out << s;
    return out;
}

// Takes ownership of the widget and deletes it after it runs. The QPointer guard skips the delete
// if the widget has already deleted itself during exec. A widget that is not a QDialog is placed
// into a margin-free dialog that has its title. A null argument returns Rejected.
int TfrmMain::runModal(QWidget* dialog) {
    if (!dialog) return QDialog::Rejected;
    QPointer<QWidget> guard(dialog);
    widgets::ImeSwitcher::stamp(dialog);
    int result = QDialog::Rejected;
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        result = d->exec();
    } else {
        // A plain widget is run inside a dialog of its own.
        QDialog frame(this);
        frame.setWindowTitle(dialog->windowTitle());
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        dialog->setParent(&frame);
        layout->addWidget(dialog);
        result = frame.exec();
    }
    if (guard) delete guard.data();
    return result;
}

void TfrmMain::updateBackground() {
    const bool anyChild = !childWindows().isEmpty();
    stack_->setCurrentWidget(anyChild ? static_cast<QWidget*>(mdi_) : panel_);
}

bool TfrmMain::isBackgroundVisible() const {
    return stack_->currentWidget() == panel_;
}

void TfrmMain::updateClock() {
    status_[4]->setText(formatDateTime(QDateTime::currentDateTime()));
}

QString TfrmMain::statusText(int panel) const {
    return panel >= 0 && panel < static_cast<int>(status_.size()) ? status_[panel]->text()
                                                                  : QString();
}

QToolButton* TfrmMain::pictureButton(const QString& caption) const {
    return panel_->buttonByCaption(caption);
}

// A stack menu whose submenus belong to it, so all of them are freed when exec returns. Here the
// employee submenu comes before the organisation one.
void TfrmMain::popupAnalysisMenu() {
    QMenu menu(this);
    menu.addMenu(analysisMenu(tr("员工考核统计分析"),
                              {action::Q_EmpCompare, action::Q_EmpCount, action::Q_EmpCase},
                              &menu));
    menu.addMenu(analysisMenu(tr("机构考核统计分析"),
                              {action::Q_OgnCompare, action::Q_OgnCount, action::Q_OgnCase},
                              &menu));
    menu.addMenu(
        analysisMenu(tr("考核结果查询"), {action::Q_OgnSearch, action::Q_EmpSearch}, &menu));
    menu.exec(QCursor::pos());
}

// Worked example with 5 windows in a 1200×800 area. Tiles for 1 to 5 columns are 1200×160,
// 600×266, 400×400, 300×400 and 240×800, with width/height gaps of 1040, 334, 0, 100 and 560. If
// every window fits, 3 columns are chosen: a top row of three 400-pixel tiles and a bottom row of
// two 600-pixel tiles. Ties keep the smaller column count.
void TfrmMain::tileWindows() {
    // The grid with the most even tiles in which every window has the room its content needs;
    // when none has, the area's own tiling, then each window moved wholly into view.
    const QList<QMdiSubWindow*> subs = shownChildWindows();
    if (subs.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    int bestCols = 0;
    for (int cols = 1; cols <= n; ++cols) {
        const int rows = (n + cols - 1) / cols;
        const QSize tile(area.width() / cols, area.height() / rows);
        bool fits = true;
        for (QMdiSubWindow* sub : subs) {
            // Each window is put back to its normal state before its minimum size is read.
            sub->showNormal();
            const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            fits = fits && least.width() <= tile.width() && least.height() <= tile.height();
        }
        const auto evenness = [&](int c) {
            const int r = (n + c - 1) / c;
            return std::abs(area.width() / c - area.height() / r);
        };
        if (fits && (bestCols == 0 || evenness(cols) < evenness(bestCols))) bestCols = cols;
    }
    if (bestCols == 0) {
        mdi_->tileSubWindows();
        fitChildWindows();
        return;
    }
    const int rows = (n + bestCols - 1) / bestCols;
    for (int i = 0; i < n; ++i) {
        const int r = i / bestCols, c = i % bestCols;
        // The last row's windows share its width.
        const int inRow = r == rows - 1 ? n - r * bestCols : bestCols;
        const int w = area.width() / inRow;
        const int h = area.height() / rows;
        // The last column and the last row take the pixels left over by integer division, so the
        // tiles fill the area exactly.
        subs[i]->setGeometry(c * w, r * h, c == inRow - 1 ? area.width() - c * w : w,
                             r == rows - 1 ? area.height() - r * h : h);
    }
}

// Worked example with an area of 1200×800, a step of 28 and 4 windows: each window is 1116×716 at
// (0,0), (28,28), (56,56) and (84,84), and the last one ends at the area's edge. With many windows
// the size stops at two thirds of the area, and fitChildWindows pulls the later windows back
// inside.
void TfrmMain::cascadeWindows() {
    // Each window a title bar below and right of the one before, all as large as the area
    // lets them be while the last still ends inside it.
    const QList<QMdiSubWindow*> subs = shownChildWindows();
    if (subs.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int step = std::max(24, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
    const int n = static_cast<int>(subs.size());
    const QSize size(std::max(area.width() - step * (n - 1), area.width() * 2 / 3),
                     std::max(area.height() - step * (n - 1), area.height() * 2 / 3));
    for (int i = 0; i < n; ++i) {
        subs[i]->showNormal();
        subs[i]->setGeometry(QRect(QPoint(step * i, step * i), size));
    }
    fitChildWindows();
    // The last window is made active, so the newest one ends up on top of the cascade.
    if (QMdiSubWindow* last = subs.back()) mdi_->setActiveSubWindow(last);
}

// Tiling and cascading use only windows that are not minimized, so minimized ones keep their
// place.
QList<QMdiSubWindow*> TfrmMain::shownChildWindows() const {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* sub : childWindows())
        if (!sub->isMinimized()) out << sub;
    return out;
}

// Maximized and minimized windows are skipped. The size grows to the content's minimum, capped at
// the area, and the window then moves back inside. For example, a 500-pixel-wide window at x=900
// in a 1200-pixel area moves to x=700.
void TfrmMain::fitChildWindows() {
    // Tiles and cascade steps ignore what a window needs: a window narrower than its content
    // cuts it, one reaching past the area hides its buttons behind scroll bars. Each window
    // keeps at least the room its content needs and is moved wholly into the area (it may
    // overlap a neighbour rather than lose its buttons).
    const QRect area = mdi_->viewport()->rect();
    for (QMdiSubWindow* sub : childWindows()) {
        if (sub->isMinimized() || sub->isMaximized()) continue;
        QRect g = sub->geometry();
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        g.setSize(g.size().expandedTo(least).boundedTo(area.size()));
        if (g.right() > area.right()) g.moveRight(area.right());
        if (g.bottom() > area.bottom()) g.moveBottom(area.bottom());
        if (g.left() < area.left()) g.moveLeft(area.left());
        if (g.top() < area.top()) g.moveTop(area.top());
        sub->setGeometry(g);
    }
}

// Minimizes in reverse creation order.
void TfrmMain::minimizeWindows() {
    const QList<QMdiSubWindow*> subs = childWindows();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->showMinimized();
}

void TfrmMain::openPasswordWindow() {
    runModal(new TfrmPwd(db_, Session::currentUserId(), TfrmPwd::Mode::Change, this));
}

void TfrmMain::openInputMethodWindow() {
    runModal(new TfrmInputSet(this));
}

// While help_ still refers to a window, it is brought forward instead of opening a second one. A
// new help window is non-modal, deletes itself on close and is centred over the main window.
void TfrmMain::openHelp() {
    if (help_) {
        help_->show();
        help_->raise();
        help_->activateWindow();
        return;
    }
    auto* help = new TfrmHelp(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help_ = help;
    help->move(geometry().center() - help->rect().center());
    help->show();
}

void TfrmMain::openAbout() {
    runModal(new TfrmAbout(this));
}

// The enabled check is repeated because the slot can also be called directly, not only from the
// action.
void TfrmMain::openBackupWindow() {
    if (backupAct_->isEnabled()) runModal(new TfrmBackup(db_, this));
}

void TfrmMain::openAuditLogWindow() {
    if (auditAct_->isEnabled()) runModal(new TfrmAuditLog(db_, this));
}

// The flag skips the confirmation only for this one close() call and is reset afterwards. The
// result is false when a child window with unsaved edits stays open.
bool TfrmMain::closeWithoutAsking() {
    closingWithoutAsking_ = true;
    const bool closed = close();
    closingWithoutAsking_ = false;
    return closed;
}

// Confirms unless closing without asking, then closes every child window. If any child is still
// open, the main window stays open too. Help is closed only when the main window actually closes.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!closingWithoutAsking_ && !widgets::AskConfirm(tr("是否要退出系统？"))) {
        event->ignore();
        return;
    }
    // Child windows with unsaved edits ask on their own; one that stays keeps the program open.
    mdi_->closeAllSubWindows();
    if (!childWindows().isEmpty()) {
        event->ignore();
        return;
    }
    if (help_) help_->close();
    event->accept();
}

}  // namespace zelta::app
