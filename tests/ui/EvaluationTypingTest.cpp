// The scoring and correction windows under the keyboard and the mouse: scores typed into the
// grid and ended with Enter, refused scores, and every way of leaving unsaved work.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/ui/EvaluationItemModel.h"
#include "appraisal/ui/EvaluationUi.h"
#include "appraisal/ui/TfrmAdmin.h"
#include "appraisal/ui/TfrmModify.h"
#include "appraisal/ui/TfrmSelf.h"
#include "evaluation/EvaluationFixture.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Types into whatever has the keyboard focus, starting on `start`: the grid opens its editor
// on the first key and the rest goes to the editor.
void typeKeys(QWidget* start, const QString& text) {
    for (QChar c : text) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : start, c.toLatin1());
    }
}

// Types at the end of a text box, after what it holds.
void typeAtEnd(QPlainTextEdit* memo, const QString& text) {
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, text);
}

void pressEnter(QWidget* start) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : start, Qt::Key_Return);
    QTest::qWait(50);  // the grid commits and moves on in queued steps
}

class EvaluationTyping : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        corrector = ev::addPerson(db(), QStringLiteral("王五"));
        eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
        et = ev::addTable(db(), eo, QStringLiteral("季度考核表"), 60, 100, self, main);
        a = ev::addItem(db(), et, QStringLiteral("销售额完成率"), 30);
        b = ev::addItem(db(), et, QStringLiteral("回款率"), 30);
        c = ev::addItem(db(), et, QStringLiteral("客户满意度"), 40);
        et2 = ev::addTable(db(), eo, QStringLiteral("专项考核表"), 40, 100, self, main);
        ev::addItem(db(), et2, QStringLiteral("专项任务"), 100);
        const qint64 other = ev::addPerson(db(), QStringLiteral("赵六"));
        eo2 = ev::addEmployeeObject(db(), project, other, 100, corrector);
        // Every item of the first table carries stored scores of both evaluators.
        db().exec(QStringLiteral("update ExamData set ED_SelfRight=60, ED_SelfPoint=ED_Point*0.6, "
                                 "ED_AdminRight=70, ED_AdminPoint=ED_Point*0.7 where ET_ID=?"),
                  {et});
    }

    QString ownScoreText(EvaluationWindow& w, int row) {
        return w.model()->index(row, EvaluationItemModel::ColOwnScore).data().toString();
    }

    static void showActive(QWidget& w) {
        w.resize(1100, 700);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    qint64 project = 0, self = 0, main = 0, corrector = 0, eo = 0, et = 0, et2 = 0, eo2 = 0;
    qint64 a = 0, b = 0, c = 0;
};

// A score beyond the full score, typed and ended with Enter, is refused once, after the
// grid has closed its editor: the program stays up, the cell keeps its stored value, the
// cursor stays on it, and the next score typed there with Enter is taken. Both evaluators.
TEST_F(EvaluationTyping, AnOutOfRangeScoreEndedWithEnterIsRefusedAndTheWindowStaysUp) {
    for (const bool selfSide : {true, false}) {
        SCOPED_TRACE(selfSide ? "self evaluation" : "main evaluation");
        std::unique_ptr<EvaluationWindow> w;
        if (selfSide)
            w = std::make_unique<TfrmSelf>(db(), self);
        else
            w = std::make_unique<TfrmAdmin>(db(), main);
        showActive(*w);
        ASSERT_TRUE(w->selectTable(et));
        const QString stored = selfSide ? QStringLiteral("60") : QStringLiteral("70");
        QTableView* grid = w->grid();
        grid->setCurrentIndex(w->model()->index(0, EvaluationItemModel::ColOwnScore));
        grid->setFocus();

        test::RealMessageBoxes boxes;
        typeKeys(grid, QStringLiteral("120"));
        pressEnter(grid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 3000));
        QTest::qWait(100);  // no second box may follow
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("评分必须在 0 到 100 之间！")});
        EXPECT_EQ(ownScoreText(*w, 0), stored);
        EXPECT_FALSE(w->hasPendingChanges());
        EXPECT_EQ(grid->currentIndex(), w->model()->index(0, EvaluationItemModel::ColOwnScore));
        test::keepShot(w.get(),
                       selfSide ? QStringLiteral("self-refused") : QStringLiteral("main-refused"));

        // Enter again on the refused cell moves on, and a good score with Enter is taken.
        w->activateWindow();  // the box has gone; the offscreen screen does not say so itself
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EXPECT_EQ(QApplication::focusWidget(), grid);
        pressEnter(grid);
        EXPECT_EQ(grid->currentIndex(), w->model()->index(1, EvaluationItemModel::ColOwnScore));
        typeKeys(grid, QStringLiteral("85"));
        pressEnter(grid);
        QTest::qWait(100);
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(ownScoreText(*w, 0), stored);
        EXPECT_EQ(ownScoreText(*w, 1), QStringLiteral("85"));
        EXPECT_EQ(grid->currentIndex(), w->model()->index(2, EvaluationItemModel::ColOwnScore));
        EXPECT_TRUE(w->hasPendingChanges());
        w->CancelCmdClick();  // drop it: the next window must not be asked about it
        w->hide();
    }
}

// Enter goes to the next score a user can type, skipping the columns he cannot; from a
// column before the score it goes to that row's score. A frozen table just moves down.
TEST_F(EvaluationTyping, EnterMovesToTheNextScoreAUserCanType) {
    TfrmSelf w(db(), self);
    showActive(w);
    ASSERT_TRUE(w.selectTable(et));
    QTableView* grid = w.grid();
    const auto at = [&](int row, int column) { return w.model()->index(row, column); };
    grid->setCurrentIndex(at(0, EvaluationItemModel::ColOwnScore));
    grid->setFocus();
    typeKeys(grid, QStringLiteral("85"));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), at(1, EvaluationItemModel::ColOwnScore));
    typeKeys(grid, QStringLiteral("90"));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), at(2, EvaluationItemModel::ColOwnScore));
    EXPECT_EQ(ownScoreText(w, 0), QStringLiteral("85"));
    EXPECT_EQ(ownScoreText(w, 1), QStringLiteral("90"));

    grid->setCurrentIndex(at(2, EvaluationItemModel::ColContent));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), at(2, EvaluationItemModel::ColOwnScore));
    grid->setCurrentIndex(at(0, EvaluationItemModel::ColOtherScore));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), at(1, EvaluationItemModel::ColOwnScore));

    // Audited: nothing to type, Enter walks down the column it is in.
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    w.CancelCmdClick();
    grid->setCurrentIndex(at(0, EvaluationItemModel::ColOtherScore));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), at(1, EvaluationItemModel::ColOtherScore));
}

// How a user leaves the work in a window.
enum class Way { OtherRecord, QuitButton, CloseBox, ExitProgram };

// Each scoring window, left in each way with unsaved work, asks "保存 / 不保存 / 取消" and
// does what was answered: saving stores the work and leaves, not saving leaves it unstored,
// cancelling keeps the window, the record and the work as they were.
TEST_F(EvaluationTyping, LeavingUnsavedWorkAsksAndDoesWhatWasAnswered) {
    // The main evaluator writes his opinion after the audit, when only texts can change.
    ASSERT_TRUE(AuditTable(db(), et, main, false));

    struct Kind {
        const char* name;
        std::function<QWidget*(app::TfrmMain&)> open;  // opens the window on the first record
        std::function<void(QWidget*, const QString& text, const QString& score)> type;
        std::function<QString()> stored;
        std::function<QString(const QString& text, const QString& score)>
            saved;  // stored after saving
        std::function<QString(QWidget*)> shown;
        std::function<QTreeWidget*(QWidget*)> tree;
        qint64 first, second;
    };
    const Kind kinds[] = {
        {"self evaluation",
         [&](app::TfrmMain& m) {
             auto* w = m.openChildWindow<TfrmSelf>(db(), self);
             w->selectTable(et2);
             return w;
         },
         [](QWidget* w, const QString& text, const QString& score) {
             auto* s = static_cast<TfrmSelf*>(w);
             s->grid()->setCurrentIndex(s->model()->index(0, EvaluationItemModel::ColOwnScore));
             s->grid()->setFocus();
             typeKeys(s->grid(), score);
             pressEnter(s->grid());
             typeAtEnd(s->ownMemo(), text);
         },
         [&] {
             return db().scalar(QStringLiteral("select ET_SelfIdea from ExamTable where ET_ID=?"),
                                {et2})
                        .toString() +
                    QLatin1Char('/') +
                    db().scalar(QStringLiteral("select ED_SelfRight from ExamData where ET_ID=?"),
                                {et2})
                        .toString();
         },
         [](const QString& text, const QString& score) { return text + QLatin1Char('/') + score; },
         [](QWidget* w) { return static_cast<TfrmSelf*>(w)->ownMemo()->toPlainText(); },
         [](QWidget* w) { return static_cast<TfrmSelf*>(w)->tree(); }, et2, et},
        {"main evaluation",
         [&](app::TfrmMain& m) {
             auto* w = m.openChildWindow<TfrmAdmin>(db(), main);
             w->selectTable(et);
             return w;
         },
         [](QWidget* w, const QString& text, const QString&) {
             typeAtEnd(static_cast<TfrmAdmin*>(w)->ownMemo(), text);
         },
         [&] {
             return db()
                 .scalar(QStringLiteral("select ET_AdminIdea from ExamTable where ET_ID=?"), {et})
                 .toString();
         },
         [](const QString& text, const QString&) { return text; },
         [](QWidget* w) { return static_cast<TfrmAdmin*>(w)->ownMemo()->toPlainText(); },
         [](QWidget* w) { return static_cast<TfrmAdmin*>(w)->tree(); }, et, et2},
        {"final correction",
         [&](app::TfrmMain& m) {
             auto* w = m.openChildWindow<TfrmModify>(db(), corrector);
             w->selectObject(eo);
             return w;
         },
         [](QWidget* w, const QString& text, const QString&) {
             typeAtEnd(static_cast<TfrmModify*>(w)->judgeMemo(), text);
         },
         [&] {
             return db()
                 .scalar(QStringLiteral("select EO_Judge from ExamObject where EO_ID=?"), {eo})
                 .toString();
         },
         [](const QString& text, const QString&) { return text; },
         [](QWidget* w) { return static_cast<TfrmModify*>(w)->judgeMemo()->toPlainText(); },
         [](QWidget* w) { return static_cast<TfrmModify*>(w)->tree(); }, eo, eo2},
    };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"another record chosen", Way::OtherRecord},
                {"退 出", Way::QuitButton},
                {"close box", Way::CloseBox},
                {"退出系统", Way::ExitProgram}};
    const widgets::Prompter::Leave answers[] = {widgets::Prompter::Leave::Stay,
                                                widgets::Prompter::Leave::Discard,
                                                widgets::Prompter::Leave::Save};
    const QString question = QStringLiteral("您改动的数据还未保存,是否保存?");

    int run = 0;
    for (const Kind& k : kinds) {
        for (const auto& way : ways) {
            for (const widgets::Prompter::Leave answer : answers) {
                const char* answerName = answer == widgets::Prompter::Leave::Save      ? "save"
                                         : answer == widgets::Prompter::Leave::Discard ? "discard"
                                                                                       : "stay";
                SCOPED_TRACE(std::string(k.name) + ", " + way.name + ", " + answerName);
                app::TfrmMain m(db(), fixture().adminId());
                showActive(m);
                QPointer<QWidget> w = k.open(m);
                ASSERT_TRUE(w);
                QTest::qWait(20);
                if (way.way == Way::OtherRecord && answer == widgets::Prompter::Leave::Stay)
                    test::keepShot(&m, QString::fromLatin1(k.name).replace(QLatin1Char(' '),
                                                                           QLatin1Char('-')));
                const QString before = k.stored();
                const QString typed = QStringLiteral("note %1").arg(++run);
                const QString score = QString::number(50 + run);
                k.type(w, typed, score);
                ASSERT_TRUE(k.shown(w).endsWith(typed)) << k.shown(w).toStdString();
                prompter.clear();

                if (way.way == Way::ExitProgram) prompter.answerYes();  // 是否要退出系统？
                if (answer == widgets::Prompter::Leave::Save) prompter.answerSave();
                if (answer == widgets::Prompter::Leave::Discard) prompter.answerDiscard();
                if (answer == widgets::Prompter::Leave::Stay) prompter.answerStay();
                QTreeWidget* tree = k.tree(w);
                switch (way.way) {
                    case Way::OtherRecord: {
                        QTreeWidgetItem* node = nullptr;
                        for (QTreeWidgetItemIterator it(tree); *it; ++it)
                            if (workNodeId(*it) == k.second) node = *it;
                        ASSERT_TRUE(node);
                        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                          tree->visualItemRect(node).center());
                        break;
                    }
                    case Way::QuitButton: {
                        QPushButton* quit = nullptr;
                        for (QPushButton* p : w->findChildren<QPushButton*>())
                            if (p->text() == QStringLiteral("退 出")) quit = p;
                        ASSERT_TRUE(quit);
                        QTest::mouseClick(quit, Qt::LeftButton);
                        break;
                    }
                    case Way::CloseBox:
                        qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
                        break;
                    case Way::ExitProgram:
                        m.close();
                        break;
                }
                QTest::qWait(20);
                EXPECT_TRUE(prompter.saw(question));
                EXPECT_EQ(prompter.unanswered(), 0);
                EXPECT_EQ(prompter.pendingAnswers(), 0);

                const bool leaves = answer != widgets::Prompter::Leave::Stay;
                if (answer == widgets::Prompter::Leave::Save)
                    EXPECT_TRUE(k.stored().endsWith(k.saved(typed, score)))
                        << k.stored().toStdString();
                else
                    EXPECT_EQ(k.stored(), before);
                if (way.way == Way::OtherRecord) {
                    ASSERT_TRUE(w);
                    EXPECT_EQ(workNodeId(tree->currentItem()), leaves ? k.second : k.first);
                    if (!leaves)
                        EXPECT_TRUE(k.shown(w).endsWith(typed)) << k.shown(w).toStdString();
                } else {
                    EXPECT_EQ(w.isNull(), leaves);
                    if (!leaves)
                        EXPECT_TRUE(k.shown(w).endsWith(typed))
                            << k.shown(w).toStdString() << " / " << typed.toStdString();
                    if (way.way == Way::ExitProgram) EXPECT_EQ(m.isVisible(), !leaves);
                }
                // Whatever is still open goes without a question.
                if (w) {
                    prompter.answerDiscard();
                    w->close();
                }
                prompter.clear();
            }
        }
    }
}

// "反审核" keeps an opinion and an interview record typed since the audit, as "审 核" does.
TEST_F(EvaluationTyping, ReverseAuditKeepsTheTextsTypedSinceTheAudit) {
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    TfrmAdmin w(db(), main);
    showActive(w);
    ASSERT_TRUE(w.selectTable(et));
    QTest::keyClicks(w.ownMemo(), QStringLiteral("keep going"));
    prompter.answerYes();  // 反审核后,该表的最终分数将被清空!确实要反审核吗?
    QTest::mouseClick(w.reverseAuditButton(), Qt::LeftButton);
    EXPECT_FALSE(w.adminFlagBox()->isChecked());
    EXPECT_EQ(db().scalar(QStringLiteral("select ET_AdminIdea from ExamTable where ET_ID=?"), {et})
                  .toString(),
              QStringLiteral("keep going"));
    EXPECT_EQ(w.ownMemo()->toPlainText(), QStringLiteral("keep going"));
    EXPECT_FALSE(w.hasPendingChanges());
    EXPECT_EQ(prompter.unanswered(), 0);
}

}  // namespace
