// The staff window's unit and post panels keep what the user typed: leaving the node by a
// click, by the keyboard, by a search hit or by closing the window asks first.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "StaffUiFixture.h"
#include "UiTestSupport.h"
#include "org/ui/PostDetailsPanel.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/UnitDetailsPanel.h"
#include "widgets/PathTreeView.h"
#include "widgets/ScriptedPrompter.h"

using namespace zelta;
using org::TfrmEmpInfo;

namespace {

using test::Answer;
using test::kAnswers;
using test::saves;
using test::stays;

// The four ways of leaving the post node that the tests drive.
enum class Way { Click, Keyboard, Search, Quit };

// Each way has a readable name used in SCOPED_TRACE.
const struct {
    const char* name;
    Way way;
} kWays[] = {{"a click on another node", Way::Click},
             {"the Up key in the tree", Way::Keyboard},
             {"a search hit", Way::Search},
             {"退 出", Way::Quit}};

// The question each way must show first.
const QString kQuestion = QStringLiteral("您改动的数据还未保存,是否保存?");

class StaffLeaving : public test::StaffUiTest {
  protected:
    // Reads the post's number as stored, to tell saved typing from unsaved typing.
    QString storedNumber(qint64 postId) {
        return db()
            .scalar(QStringLiteral("select P_Number from Post where ST_ID=?"), {postId})
            .toString();
    }

    // The window on the post 销售员 with `typed` typed into the post's number.
    std::unique_ptr<TfrmEmpInfo> openWithTyped(const QString& typed) {
        // The window is shown and active because the mouse clicks, key clicks and focus checks
        // below need a real active window.
        auto w = std::make_unique<TfrmEmpInfo>(db(), 3, fixture().adminId());
        w->resize(1000, 650);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        EXPECT_TRUE(w->selectNode(clerk.id));
        // Switches to the post page before clicking, so the number field can take the click.
        w->pages()->setCurrentWidget(w->postPanel());
        QLineEdit* number = w->postPanel()->numberEdit();
        QTest::mouseClick(number, Qt::LeftButton);
        // End moves the cursor past the stored text, so the typed text is appended; a save
        // therefore stores before + typed.
        QTest::keyClick(number, Qt::Key_End);
        QTest::keyClicks(number, typed);
        EXPECT_TRUE(w->postPanel()->isEditing());
        return w;
    }

    static qint64 currentId(const TfrmEmpInfo& w) {
        const auto node = w.tree()->currentNode();
        // 0 when the tree has no current node.
        return node ? node->id : 0;
    }

    void leave(TfrmEmpInfo& w, Way way) {
        widgets::PathTreeView* tree = w.tree();
        switch (way) {
            case Way::Click: {
                QTreeWidgetItem* item = tree->itemFor(north.id);
                ASSERT_NE(item, nullptr);
                // Clicks the centre of north's row in viewport coordinates, the way a mouse would.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                  tree->visualItemRect(item).center());
                break;
            }
            case Way::Keyboard:
                tree->setFocus();
                QTest::keyClick(tree, Qt::Key_Up);
                break;
            case Way::Search: {
                // The search field is clicked first, so it has focus when the input-method text
                // arrives.
                QTest::mouseClick(tree->searchField(), Qt::LeftButton);
                // Typed through the input method: the word arrives at once.
                QInputMethodEvent typed;
                typed.setCommitString(QStringLiteral("北区"));
                QApplication::sendEvent(tree->searchField(), &typed);
                break;
            }
            case Way::Quit:
                QTest::mouseClick(w.exitButton(), Qt::LeftButton);
                break;
        }
        // Gives queued events a moment to run before the caller checks the outcome.
        QTest::qWait(30);
    }

    // Answers the question `go` brings (see test::answerWhile); returns the texts shown.
    QStringList answerWhile(Answer answer, const std::function<void()>& go) {
        // A prompter local to the call, so the answer and the recorded texts belong only to this
        // move.
        widgets::ScriptedPrompter prompter;
        return test::answerWhile(prompter, answer, go);
    }
};

}  // namespace

TEST_F(StaffLeaving, PostPanelEditsAskWhereverTheNodeIsLeft) {
    // Counts iterations, so each run types a different text (P1, P2, …) and a value left by an
    // earlier run cannot pass the check.
    int run = 0;
    for (const auto& way : kWays) {
        for (const auto& a : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + " / " + a.name);
            const QString before = storedNumber(clerk.id);
            const QString typed = QStringLiteral("P%1").arg(++run);
            auto w = openWithTyped(typed);
            QLineEdit* number = w->postPanel()->numberEdit();
            const QString shownText = number->text();
            // The widget that had focus when the move was made: the tree for the Up key, the
            // search field for a search, otherwise the number field.
            QWidget* focusBefore = way.way == Way::Keyboard ? static_cast<QWidget*>(w->tree())
                                   : way.way == Way::Search ? w->tree()->searchField()
                                                            : number;

            const QStringList texts = answerWhile(a.answer, [&] { leave(*w, way.way); });
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts.front(), kQuestion);
            // For example, with a stored number X and typed P3, saving stores XP3; any other
            // answer leaves X.
            EXPECT_EQ(storedNumber(clerk.id), saves(a.answer) ? before + typed : before);
            if (saves(a.answer)) {
                EXPECT_TRUE(texts.contains(QStringLiteral("保存成功!")));
            }

            if (stays(a.answer)) {
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(currentId(*w), clerk.id);
                EXPECT_EQ(w->pages()->currentWidget(), w->postPanel());
                EXPECT_TRUE(w->postPanel()->isEditing());
                EXPECT_EQ(number->text(), shownText);
                // The window's focus (a real box gives it back once the window is active).
                if (way.way != Way::Quit) {
                    EXPECT_EQ(w->focusWidget(), focusBefore);
                }
                // Saved afterwards, the typed text is what is stored.
                widgets::ScriptedPrompter quiet;
                w->postPanel()->saveButton()->click();
                EXPECT_EQ(storedNumber(clerk.id), before + typed);
            } else if (way.way == Way::Quit) {
                EXPECT_FALSE(w->isVisible());
            } else {
                EXPECT_NE(currentId(*w), clerk.id);
                EXPECT_FALSE(w->postPanel()->isEditing());
                // Nothing typed now: the next move asks nothing.
                widgets::ScriptedPrompter quiet;
                ASSERT_TRUE(w->selectNode(clerk.id));
                EXPECT_EQ(currentId(*w), clerk.id);
                EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join('|').toStdString();
            }
        }
    }
}

// The unit panel asks the same; a save the database refuses keeps the user on the node.
TEST_F(StaffLeaving, UnitPanelEditsAskAndARefusedSaveStays) {
    // Not shown: selectNode alone drives the question here.
    auto w = std::make_unique<TfrmEmpInfo>(db(), 3, fixture().adminId());
    ASSERT_TRUE(w->selectNode(sales.id));
    QLineEdit* number = w->unitPanel()->numberEdit();
    QTest::keyClicks(number, QStringLiteral("U7"));
    ASSERT_TRUE(w->unitPanel()->isEditing());
    {
        widgets::ScriptedPrompter prompter;
        prompter.answerStay();
        // selectNode returns false when the user stays, and the node does not change.
        EXPECT_FALSE(w->selectNode(north.id));
        EXPECT_EQ(prompter.texts(), QStringList{kQuestion});
        EXPECT_EQ(currentId(*w), sales.id);
        EXPECT_EQ(number->text(), QStringLiteral("U7"));
    }
    {
        widgets::ScriptedPrompter prompter;
        prompter.answerDiscard();
        EXPECT_TRUE(w->selectNode(north.id));
        EXPECT_EQ(currentId(*w), north.id);
        // Discarding leaves the unit's number as it was stored, empty.
        EXPECT_EQ(db().scalar(QStringLiteral("select O_Number from Organize where ST_ID=?"),
                              {sales.id})
                      .toString(),
                  QString());
    }

    ASSERT_TRUE(w->selectNode(clerk.id));
    QTest::keyClicks(w->postPanel()->numberEdit(), QStringLiteral("9"));
    // Removes the post's row behind the window's back, so the save that follows fails.
    db().exec(QStringLiteral("delete from Post where ST_ID=?"), {clerk.id});
    widgets::ScriptedPrompter prompter;
    prompter.answerSave();
    // The failed save keeps the window on the post with the typed 9 still there.
    EXPECT_FALSE(w->selectNode(north.id));
    EXPECT_EQ(prompter.texts(), (QStringList{kQuestion, QStringLiteral("保存失败!")}));
    EXPECT_EQ(currentId(*w), clerk.id);
    EXPECT_TRUE(w->postPanel()->isEditing());
    EXPECT_EQ(w->postPanel()->numberEdit()->text(), QStringLiteral("9"));
}
