/*
 * Tests for the small dialogs and shared helpers: the text input box and InputText, the memo
 * viewer, the scale viewers, the finished-project list, the input method setting, the splash delay
 * and the help pages with their help window. Most tests run on the UiTest fixture, whose scripted
 * prompter records each message and gives the answers queued before the action; modal windows are
 * handled by callbacks registered with test::onModal before the click that opens them. The splash
 * and help-page tests need no database, so they are plain TEST cases reading environment variables
 * and the source tree's help folder.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmInputSet.h"
#include "app/ui/TfrmLogo.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ProjectList.h"
#include "widgets/TfrmCCShow.h"
#include "widgets/TfrmEDCShow.h"
#include "widgets/TfrmInput.h"
#include "widgets/TfrmShowMemo.h"

using namespace zelta;

using Dialogs = test::UiTest;

// A box holding only spaces is refused with a system-information prompt and stays open. Accepted
// text comes back exactly as typed, spaces kept; trimming is InputText's job, checked below.
TEST_F(Dialogs, InputBoxRefusesBlankTextAndKeepsWhatWasTyped) {
    widgets::TfrmInput box(QStringLiteral("单位信息"), QStringLiteral("请输入单位名称"),
                           QStringLiteral("旧名称"));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("单位信息"));
    EXPECT_EQ(box.edit()->text(), QStringLiteral("旧名称"));
    EXPECT_TRUE(box.okButton()->isDefault());
    EXPECT_FALSE(box.cancelButton()->autoDefault());
    EXPECT_EQ(box.focusWidget(), box.edit());
    test::keepShot(&box, QStringLiteral("input-box"));
    box.edit()->setText(QStringLiteral("   "));
    box.okButton()->click();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请输入文本内容！"));
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("系统信息"));
    box.edit()->setText(QStringLiteral(" 新名称 "));
    box.okButton()->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.text(), QStringLiteral(" 新名称 "));
}

// InputText trims the typed answer. On cancel it gives back the default, also trimmed, and an
// empty default gives an empty string, so callers cannot tell cancel from blank input by the
// result alone.
TEST_F(Dialogs, InputTextTrimsAndGivesTheDefaultOnCancel) {
    prompter.answerText(QStringLiteral("  新部门 "));
    EXPECT_EQ(widgets::InputText(QStringLiteral("新增"), QStringLiteral("名称"), QString()),
              QStringLiteral("新部门"));
    prompter.answerCancel();
    EXPECT_EQ(widgets::InputText(QStringLiteral("改名"), QStringLiteral("名称"),
                                 QStringLiteral(" 旧名 ")),
              QStringLiteral("旧名"));
    prompter.answerCancel();
    EXPECT_EQ(widgets::InputText(QStringLiteral("新增"), QStringLiteral("名称"), QString()),
              QString());
}

// A memo made with readOnly false and a save callback: Save and Cancel stay disabled until the
// text changes, and each Save passes the current text to the callback.
TEST_F(Dialogs, MemoWindowAsksBeforeDroppingEdits) {
    QStringList saved;
    widgets::TfrmShowMemo memo(QStringLiteral("工作总结"), QStringLiteral("第一稿"), false,
                               [&saved](const QString& t) {
                                   saved << t;
                                   return true;
                               });
    memo.show();
    EXPECT_TRUE(memo.saveButton()->isVisible());
    EXPECT_FALSE(memo.saveButton()->isEnabled());
    EXPECT_FALSE(memo.cancelButton()->isEnabled());

    memo.memo()->setPlainText(QStringLiteral("第二稿"));
    EXPECT_TRUE(memo.isEditing());
    EXPECT_TRUE(memo.saveButton()->isEnabled());
    // Answering 否 to the exit question keeps the window open with the edit in place.
    prompter.answerNo();
    memo.exitButton()->click();
    EXPECT_TRUE(memo.isVisible());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您所改动的数据还未保存,确定退出吗?"));

    memo.saveButton()->click();
    EXPECT_EQ(saved, QStringList{QStringLiteral("第二稿")});
    EXPECT_FALSE(memo.isEditing());

    // Enter on the real question keeps the edit: only a deliberate 是 drops it.
    memo.memo()->setPlainText(QStringLiteral("第三稿"));
    {
        test::RealMessageBoxes boxes;
        // The click is queued on a zero-delay timer so the real modal question opens inside
        // qWaitFor's event processing instead of blocking the test. The short extra wait lets the
        // box close before the checks.
        QTimer::singleShot(0, &memo, [&memo] { memo.exitButton()->click(); });
        QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000);
        QTest::qWait(50);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("您所改动的数据还未保存,确定退出吗?")});
    }
    EXPECT_TRUE(memo.isVisible());
    EXPECT_EQ(memo.memo()->toPlainText(), QStringLiteral("第三稿"));
    prompter.answerYes();
    memo.exitButton()->click();
    EXPECT_FALSE(memo.isVisible());
    // After 是 the unsaved 第三稿 is dropped and text() reports the last saved 第二稿; the callback still
    // ran only once.
    EXPECT_EQ(memo.text(), QStringLiteral("第二稿"));  // the unsaved edit was dropped
    EXPECT_EQ(saved.size(), 1);
}

// With readOnly true and no callback, Save and Cancel are hidden and Exit closes without asking
// anything.
TEST_F(Dialogs, ReadOnlyMemoHasNoSaveButtons) {
    widgets::TfrmShowMemo memo(QStringLiteral("描述内容"), QStringLiteral("只读内容"), true, {});
    memo.show();
    EXPECT_FALSE(memo.saveButton()->isVisible());
    EXPECT_FALSE(memo.cancelButton()->isVisible());
    EXPECT_TRUE(memo.memo()->isReadOnly());
    memo.exitButton()->click();
    EXPECT_FALSE(memo.isVisible());
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(Dialogs, ScaleViewersListTheirOwnRows) {
    // Rows for two different EC_IDs, so the viewer for 5 must filter out the 别的 row, and one
    // ExamDataConsult row for ED_ID 9.
    db().exec(QStringLiteral(
        "insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (5,'全部完成',10)"));
    db().exec(QStringLiteral(
        "insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (5,'基本完成',6)"));
    db().exec(
        QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (6,'别的',1)"));
    db().exec(QStringLiteral(
        "insert into ExamDataConsult(ED_ID,EDC_Name,EDC_Exp) values (9,'及时上报',3)"));

    widgets::TfrmCCShow kpi(db(), 5);
    EXPECT_EQ(kpi.windowTitle(), QStringLiteral("指标达标标度查看"));
    // Only the two rows of EC_ID 5, in the order they were inserted; the value column is hidden
    // and no cell can be edited.
    ASSERT_EQ(kpi.grid()->rowCount(), 2);
    EXPECT_EQ(kpi.grid()->item(0, widgets::ScaleViewer::ColText)->text(),
              QStringLiteral("全部完成"));
    EXPECT_EQ(kpi.grid()->item(1, widgets::ScaleViewer::ColText)->text(),
              QStringLiteral("基本完成"));
    EXPECT_EQ(kpi.grid()->horizontalHeaderItem(widgets::ScaleViewer::ColText)->text(),
              QStringLiteral("描述内容"));
    EXPECT_TRUE(kpi.grid()->isColumnHidden(widgets::ScaleViewer::ColValue));
    EXPECT_EQ(kpi.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

    widgets::TfrmEDCShow item(db(), 9);
    ASSERT_EQ(item.grid()->rowCount(), 1);
    EXPECT_EQ(item.grid()->item(0, widgets::ScaleViewer::ColText)->text(),
              QStringLiteral("及时上报"));
    EXPECT_EQ(item.exitButton()->text(), QStringLiteral("退 出"));

    // A double click shows the whole text, read-only.
    bool readOnly = false;
    test::onModal<widgets::TfrmShowMemo>([&readOnly](widgets::TfrmShowMemo* m) {
        readOnly = m->memo()->isReadOnly() && m->text() == QStringLiteral("全部完成");
        m->reject();
    });
    // Emitting the signal directly stands in for a mouse double click on row 0.
    emit kpi.grid()->cellDoubleClicked(0, 0);
    EXPECT_TRUE(readOnly);
}

TEST_F(Dialogs, ProjectListHoldsFinishedProjectsWithTicks) {
    // Inserts a project with its now-flag and delete-flag, every one with the same dates, and
    // returns the new EIF_ID.
    const auto add = [&](const char* name, int now, int del) {
        return db().insertReturning(
            QStringLiteral("insert into "
                           "ExamItemFlow(EIF_Name,EIF_BeginTime,EIF_EndTime,EIF_NowFlag,EIF_IsDel) "
                           "values (?,'2023-01-01','2023-12-31',?,?)"),
            {QString::fromUtf8(name), now, del}, QStringLiteral("EIF_ID"));
    };
    const qint64 a = add("2022年度", 0, 0);
    add("当前", 1, 0);
    add("已删除", 0, 1);
    const qint64 b = add("2023年度", 0, 0);
    QTreeWidget list;
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("旧的一行")}));
    // The list already holds a stale row, so the two rows expected below also show that
    // FillProjectList clears it first. Only 2022年度 and 2023年度 remain: the current project
    // (now-flag 1) and the deleted one are left out.
    widgets::FillProjectList(&list, db());
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(widgets::ProjectColName), QStringLiteral("2022年度"));
    EXPECT_EQ(list.topLevelItem(0)->text(widgets::ProjectColBegin), QStringLiteral("2023-01-01"));
    EXPECT_EQ(list.topLevelItem(1)->text(widgets::ProjectColId), QString::number(b));
    // Rows start unticked; CheckedProjectIds lists the ticked ids in row order, a before b.
    EXPECT_TRUE(widgets::CheckedProjectIds(&list).isEmpty());
    widgets::CheckAllItems(&list);
    EXPECT_EQ(widgets::CheckedProjectIds(&list), (QList<qint64>{a, b}));
    widgets::UncheckAllItems(&list);
    EXPECT_TRUE(widgets::CheckedProjectIds(&list).isEmpty());
}

TEST_F(Dialogs, InputMethodSettingAppliesToWindowsOpenedAfterIt) {
    QStringList switched;
    // The switch function records each requested input method name instead of switching anything,
    // so the test can read the switches from the list.
    widgets::ImeSwitcher::install();
    widgets::ImeSwitcher::setSwitchFunction([&switched](const QString& name) { switched << name; });
    // Sends FocusIn straight to the widget, which is enough to reach the switcher without a real
    // focus change.
    auto focus = [](QWidget* w) {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &in);
    };

    // The session name is empty when before is stamped, so focusing beforeEdit later must not
    // switch anything.
    app::Session::setImeName(QString());
    QWidget before;
    auto* beforeEdit = new QLineEdit(&before);
    widgets::ImeSwitcher::stamp(&before);

    // The dialog is given the list of available names. The combo starts blank, which the test ties
    // to an empty saved name; focus lands on the combo or on one of its children, such as its line
    // edit.
    app::TfrmInputSet set(nullptr, {QStringLiteral("rime"), QStringLiteral("libpinyin")});
    set.show();
    EXPECT_EQ(set.windowTitle(), QStringLiteral("系统输入法设置"));
    EXPECT_EQ(set.combo()->count(), 2);
    EXPECT_EQ(set.combo()->currentText(), QString());
    EXPECT_TRUE(set.saveButton()->isDefault());
    EXPECT_FALSE(set.exitButton()->autoDefault());
    ASSERT_TRUE(set.focusWidget());
    EXPECT_TRUE(set.focusWidget() == set.combo() || set.combo()->isAncestorOf(set.focusWidget()));
    test::keepShot(&set, QStringLiteral("input-method-setting"));
    // Saving writes the name both to AppConfig, for later starts, and to Session, for windows
    // opened from now on.
    set.combo()->setCurrentText(QStringLiteral("rime"));
    set.saveButton()->click();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("输入法设置成功！"));
    EXPECT_EQ(app::AppConfig::imeName(), QStringLiteral("rime"));
    EXPECT_EQ(app::Session::imeName(), QStringLiteral("rime"));

    QWidget after;
    auto* afterEdit = new QLineEdit(&after);
    widgets::ImeSwitcher::stamp(&after);
    focus(beforeEdit);  // opened before the change: left alone
    EXPECT_TRUE(switched.isEmpty());
    focus(afterEdit);
    EXPECT_EQ(switched, QStringList{QStringLiteral("rime")});

    // An open window keeps its input method when the setting changes again.
    app::Session::setImeName(QStringLiteral("libpinyin"));
    QWidget third;
    auto* thirdEdit = new QLineEdit(&third);
    widgets::ImeSwitcher::stamp(&third);
    focus(thirdEdit);
    focus(afterEdit);
    EXPECT_EQ(switched, (QStringList{QStringLiteral("rime"), QStringLiteral("libpinyin"),
                                     QStringLiteral("rime")}));

    // The next start reads the saved name.
    app::TfrmInputSet again(nullptr, {});
    again.show();
    EXPECT_EQ(again.combo()->currentText(), QStringLiteral("rime"));
    // The switch function captures the local list by reference, so it is cleared before the list
    // goes out of scope.
    widgets::ImeSwitcher::setSwitchFunction(nullptr);
}

TEST_F(Dialogs, MainWindowStampsTheWindowsItOpens) {
    // A factory that returns a plain QWidget is enough: the test only checks that runAction stamps
    // the new child with the session's input method.
    app::TfrmMain::registerAction(app::action::EmpInfo, app::WindowKind::Child,
                                  [](QWidget*) { return new QWidget; });
    app::Session::setImeName(QStringLiteral("rime"));
    app::TfrmMain m(db(), fixture().adminId());
    m.runAction(app::action::EmpInfo);
    ASSERT_EQ(m.childWindows().size(), 1);
    EXPECT_EQ(widgets::ImeSwitcher::imeFor(m.childWindows().first()->widget()),
              QStringLiteral("rime"));
}

// Checks how ZELTA_SPLASH_MS is read: unset, non-numeric or negative values give the 5000 ms
// default, while 0 and other non-negative numbers are used as given.
TEST(Splash, LastsFiveSecondsUnlessTheTestsShortenIt) {
    const QByteArray saved = qgetenv("ZELTA_SPLASH_MS");
    struct Case {
        const char* env;
        int ms;
    };
    for (const Case c : {Case{nullptr, 5000}, Case{"0", 0}, Case{"250", 250}, Case{"abc", 5000},
                         Case{"-4", 5000}}) {
        if (c.env)
            qputenv("ZELTA_SPLASH_MS", c.env);
        else
            qunsetenv("ZELTA_SPLASH_MS");
        EXPECT_EQ(app::TfrmLogo::splashMilliseconds(), c.ms) << (c.env ? c.env : "(unset)");
    }
    // Puts back the value read at the start so later tests see the same environment.
    qputenv("ZELTA_SPLASH_MS", saved);
}

TEST(HelpPages, EveryLinkOfTheHelpLeadsToAPage) {
    const QDir help(QStringLiteral(ZELTA_SOURCE_DIR "/help"));
    ASSERT_TRUE(help.exists(QStringLiteral("index.html")));
    // Captures the target of each relative href. Targets with a colon, such as scheme links, and
    // bare #anchors do not match; a #fragment after a file name is matched but left out of the
    // captured file name.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""));
    int links = 0;
    for (const QString& page : help.entryList({QStringLiteral("*.html")})) {
        QFile f(help.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\""), Qt::CaseInsensitive) ||
                    html.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive))
            << page.toStdString();
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            ++links;
            EXPECT_TRUE(QFile::exists(help.filePath(target)))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
    // Guards against a regex that silently matches nothing, which would make every link check pass
    // vacuously.
    EXPECT_GT(links, 3);
}

// Every page must pull in the shared help.css and carry no inline style block. None may contain
// the header text in its own source, since the help window adds the header when it shows a page.
TEST(HelpPages, ShareOneStylesheetAndOneHeader) {
    const QDir help(QStringLiteral(ZELTA_SOURCE_DIR "/help"));
    ASSERT_TRUE(help.exists(QStringLiteral("help.css")));
    ASSERT_TRUE(help.exists(QStringLiteral("header.inc")));
    for (const QString& page : help.entryList({QStringLiteral("*.html")})) {
        QFile f(help.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(html.contains(
            QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"help.css\">")))
            << page.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("<style"))) << page.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("帮助目录"))) << page.toStdString();
    }
}

TEST_F(Dialogs, HelpWindowPutsTheHeaderOnEveryPageButTheIndex) {
    using app::TfrmHelp;
    // The header goes right after the opening body tag, whatever its case or attributes, with a
    // line break before it and its own trailing line break dropped. Text without a body tag comes
    // back unchanged.
    EXPECT_EQ(TfrmHelp::withHeader(QStringLiteral("<html><BODY class=\"x\"><h1>A</h1>"),
                                   QStringLiteral("<p>H</p>\n")),
              QStringLiteral("<html><BODY class=\"x\">\n<p>H</p><h1>A</h1>"));
    EXPECT_EQ(TfrmHelp::withHeader(QStringLiteral("<p>没有 body</p>"), QStringLiteral("<p>H</p>")),
              QStringLiteral("<p>没有 body</p>"));

    TfrmHelp w;
    const QString dir = QStringLiteral(ZELTA_SOURCE_DIR "/help/");
    w.browser()->setSource(QUrl::fromLocalFile(dir + QStringLiteral("main.html")));
    EXPECT_TRUE(w.browser()->toPlainText().startsWith(QStringLiteral("帮助目录")));
    // The shared stylesheet reaches the page: its heading in the help blue.
    const QTextCursor heading = w.browser()->document()->find(QStringLiteral("主窗口"));
    ASSERT_FALSE(heading.isNull());
    EXPECT_EQ(heading.charFormat().foreground().color().name(), QStringLiteral("#1f4e99"));
    // index.html is the one page shown without the injected header.
    w.browser()->setSource(QUrl::fromLocalFile(dir + QStringLiteral("index.html")));
    EXPECT_FALSE(w.browser()->toPlainText().contains(QStringLiteral("帮助目录")));
}
