// The two table designers under the keyboard and the mouse: a table name typed and then left
// in every way a user can leave it, with every answer to the question that follows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/Session.h"
#include "appraisal/TableDesign.h"
#include "appraisal/ui/DesignItemModel.h"
#include "appraisal/ui/DesignTablePage.h"
#include "appraisal/ui/EmpTableDes.h"
#include "appraisal/ui/TableDesWindow.h"
#include "design/DesignFixture.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using namespace zelta::appraisal;

namespace {

using test::Answer;
using test::kAnswers;
using test::saves;
using test::stays;

// Left-clicks at a point in the widget's own coordinates, then spins the event loop for 30 ms so
// that anything the click queued has run before the caller checks the result.
void clickAt(QWidget* w, const QPoint& at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::qWait(30);  // a stay puts the controls back once the click is handled in full
}

// Two units, each with its object and two tables; two employees on one post, each with his
// object and two tables.
class TableDesignLeaving : public test::UiTest {
  protected:
    // Every case starts from this data. Sales has two tables on one object at 50 and 50, and
    // finance has one table at 100. The first employee has two personal tables at 50 each, and the
    // second employee has one at 100. Only the ids of the sales tables and the first employee's
    // tables are kept, since those are the tables the tests open and edit.
    void SetUp() override {
        UiTest::SetUp();
        app::Session::setCurrentUser(fixture().adminId(), QStringLiteral("管理员"), 3);
        f = std::make_unique<test::DesignFixture>(db());
        sales = f->org.unit(f->org.root(), QStringLiteral("销售部"));
        finance = f->org.unit(f->org.root(), QStringLiteral("财务部"));
        const org::TreeNode post = f->org.post(sales, QStringLiteral("代表"));
        const qint64 k1 = f->kpi(QStringLiteral("销售额"));
        const qint64 k2 = f->kpi(QStringLiteral("回款率"));
        const qint64 emId = f->templ(QStringLiteral("销售模板"), {{k1, 50}, {k2, 50}});
        salesTables = {f->saveTable(f->unitObject(sales), emId, 50, QStringLiteral("甲表")).id};
        // The second sales table must sit on the same object as the first, so that object's EO_ID
        // is read back from the stored first table.
        const qint64 salesObject =
            db().scalar(QStringLiteral("select EO_ID from ExamTable where ET_ID=?"),
                        {salesTables[0]})
                .toLongLong();
        salesTables.push_back(f->saveTable(salesObject, emId, 50, QStringLiteral("乙表")).id);
        // Finance's table gives the other unit in the tree something listed. Its id is not needed.
        f->saveTable(f->unitObject(finance), emId, 100, QStringLiteral("丙表"));
        for (const char* n : {"张三", "李四"}) {
            // Each DesignObject carries the employee, his object, a class of 1 and his name: the
            // list TfrmEmpTableDes is built over.
            DesignObject o;
            o.accept = f->org.employee(sales, post, QString::fromUtf8(n));
            o.eoId = f->employeeObject(o.accept);
            o.eoClass = 1;
            o.name = QString::fromUtf8(n);
            employees.push_back(o);
        }
        for (const char* n : {"个人表一", "个人表二"})
            personalTables.push_back(
                f->saveTable(employees[0].eoId, emId, 50, QString::fromUtf8(n)).id);
        // The second employee has a single table. That is why switching to him leaves exactly one
        // row in the table list.
        f->saveTable(employees[1].eoId, emId, 100, QStringLiteral("个人表三"));
    }

    // Reads the name as stored in the database, so a test can tell a real save from a change that
    // only reached the edit.
    QString storedName(qint64 etId) {
        return db()
            .scalar(QStringLiteral("select ET_Name from ExamTable where ET_ID=?"), {etId})
            .toString();
    }

    // Resizes, shows and activates the window, then waits until it is active. The simulated keys
    // and clicks that follow depend on the window having focus.
    static void showActive(QWidget& w) {
        w.resize(1100, 700);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Types after the name the table has.
    static void typeIntoName(DesignTablePage* page, const QString& text) {
        // The click gives the edit focus, so End and the typed keys reach it as keyboard input and
        // set the editing state.
        QTest::mouseClick(page->nameEdit(), Qt::LeftButton);
        QTest::keyClick(page->nameEdit(), Qt::Key_End);
        QTest::keyClicks(page->nameEdit(), text);
    }

    // Answers the question `leave` brings (see test::answerWhile); returns the texts shown.
    QStringList answerWhile(Answer answer, const std::function<void()>& leave) {
        // Forwards to the shared helper with this fixture's prompter, so the scripted answer and
        // the recorded texts belong to the running test.
        return test::answerWhile(prompter, answer, leave);
    }

    std::unique_ptr<test::DesignFixture> f;
    org::TreeNode sales, finance;
    std::vector<qint64> salesTables, personalTables;
    std::vector<DesignObject> employees;
};

// Every way of leaving an edited table must ask this question first.
const QString kQuestion = QStringLiteral("您改动的数据还未保存,是否保存?");

}  // namespace

// The unit design window: a unit table with a typed name, left by choosing another unit in the
// tree, by going back to the table list, or by "退 出".
TEST_F(TableDesignLeaving, UnitDesignAsksWhereverTheTableIsLeft) {
    // Each way of leaving is tried with each scripted answer, and each pair gets a fresh window.
    enum class Way { OtherUnit, ListTab, Quit };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"another unit in the tree", Way::OtherUnit},
                {"机构考核表列表 tab", Way::ListTab},
                {"退 出", Way::Quit}};
    // Numbers the typed suffixes X1, X2 and so on. Each pass therefore appends text not used
    // before, so a stored name can be matched exactly even though earlier passes may have saved.
    int run = 0;
    for (const auto& way : ways) {
        for (const auto& a : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + " / " + a.name);
            // The window deletes itself when closed.
            QPointer<TfrmTableDes> window = new TfrmTableDes(db());
            TfrmTableDes& w = *window;
            showActive(w);
            widgets::PathTreeView* tree = w.tree();
            // Making sales current lists its two tables, which the assert below relies on.
            tree->setCurrentItem(tree->itemFor(sales.id));
            ASSERT_EQ(w.tableList()->topLevelItemCount(), 2);
            w.tableList()->setCurrentItem(w.tableList()->topLevelItem(0));
            // With the first row current, switching to the detail page opens that table in the
            // page.
            w.unitPages()->setCurrentIndex(TfrmTableDes::DetailPage);
            DesignTablePage* page = w.tablePage();
            ASSERT_TRUE(page->isOpen());
            const qint64 etId = page->table().id;
            const QString before = storedName(etId);
            const QString typed = QStringLiteral("X%1").arg(++run);
            typeIntoName(page, typed);
            ASSERT_TRUE(page->isEditing());
            // Only one pair keeps a screenshot: leaving by the tree and answering by staying.
            if (way.way == Way::OtherUnit && a.answer == Answer::Stay)
                test::keepShot(&w, QStringLiteral("unit-design-asks"));

            // The leaving action runs inside answerWhile. The question it brings is answered with
            // a.answer, and every text shown meanwhile comes back in order.
            const QStringList texts = answerWhile(a.answer, [&] {
                switch (way.way) {
                    case Way::OtherUnit: {
                        QTreeWidgetItem* item = tree->itemFor(finance.id);
                        ASSERT_NE(item, nullptr);
                        clickAt(tree->viewport(), tree->visualItemRect(item).center());
                        break;
                    }
                    case Way::ListTab: {
                        QTabBar* bar = w.unitPages()->tabBar();
                        clickAt(bar, bar->tabRect(TfrmTableDes::ListPage).center());
                        break;
                    }
                    case Way::Quit:
                        // Quit is clicked while the employee tab is current. A stay must therefore
                        // also bring the user back to the unit tab, which is checked below.
                        w.tabs()->setCurrentIndex(TfrmTableDes::EmployeeTab);
                        clickAt(w.exitButton(), w.exitButton()->rect().center());
                        break;
                }
            });
            // The question must come first. Any other text, such as the save message, follows it.
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts.front(), kQuestion);
            if (saves(a.answer)) {
                EXPECT_EQ(storedName(etId), before + typed);
                EXPECT_TRUE(texts.contains(QStringLiteral("保存成功!")))
                    << texts.join('|').toStdString();
            } else {
                EXPECT_EQ(storedName(etId), before);
            }
            if (stays(a.answer)) {
                // Where he was, with what he typed.
                ASSERT_TRUE(window);
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(w.tabs()->currentIndex(), TfrmTableDes::UnitTab);
                EXPECT_EQ(w.unitPages()->currentIndex(), TfrmTableDes::DetailPage);
                ASSERT_TRUE(tree->currentItem());
                EXPECT_EQ(tree->currentItem(), tree->itemFor(sales.id));
                // Both the current item and the selection are checked. A stay must not leave
                // finance selected while sales is current.
                EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->itemFor(sales.id)});
                ASSERT_TRUE(page->isOpen());
                EXPECT_EQ(page->table().id, etId);
                EXPECT_EQ(page->nameEdit()->text(), before + typed);
                EXPECT_TRUE(page->isEditing());
                EXPECT_EQ(w.unitObject()->accept, sales.id);
            } else {
                // After a quit the window may already have deleted itself, so only the other ways
                // require the guarded pointer to be alive.
                if (way.way != Way::Quit) ASSERT_TRUE(window);
                switch (way.way) {
                    case Way::OtherUnit:
                        EXPECT_EQ(tree->currentItem(), tree->itemFor(finance.id));
                        ASSERT_TRUE(w.unitObject());
                        EXPECT_EQ(w.unitObject()->accept, finance.id);
                        EXPECT_FALSE(page->isOpen());
                        break;
                    case Way::ListTab:
                        EXPECT_EQ(w.unitPages()->currentIndex(), TfrmTableDes::ListPage);
                        EXPECT_FALSE(page->isOpen());
                        break;
                    case Way::Quit:
                        // A quit that goes through is accepted whether the window is already
                        // deleted or only hidden.
                        EXPECT_TRUE(!window || !window->isVisible());
                        break;
                }
            }
            // Forgets the recorded texts so the next pair starts with none.
            prompter.clear();
            if (window) {
                prompter.answerDiscard();  // whatever is still open goes without a question
                window->close();
            }
            // Gives the deferred deletion time to run. The null check then shows the window
            // deleted itself in every pair, whatever the answer was.
            QTest::qWait(10);
            EXPECT_TRUE(window.isNull());
        }
    }
}

// The employee designer: a table with a typed name, left by picking another employee, by
// picking another table, by "添加考核表" or by "退 出".
TEST_F(TableDesignLeaving, EmployeeDesignerAsksWhereverTheTableIsLeft) {
    // As in the unit test, each way of leaving is tried with each answer, over a fresh designer.
    enum class Way { OtherEmployee, OtherTable, AddTable, Quit };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"another employee", Way::OtherEmployee},
                {"another table", Way::OtherTable},
                {"添加考核表", Way::AddTable},
                {"退 出", Way::Quit}};
    int run = 0;
    for (const auto& way : ways) {
        for (const auto& a : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + " / " + a.name);
            // Built on the stack over both employees, who both start selected.
            TfrmEmpTableDes d(db(), employees);
            showActive(d);
            QListWidget* people = d.acceptList();
            QListWidget* tables = d.tableList();
            ASSERT_EQ(d.selectedEmployees().size(), 2u);
            // Clicking the first employee narrows the selection to him and lists his two tables.
            // Clicking the first table opens it in the page.
            clickAt(people->viewport(), people->visualItemRect(people->item(0)).center());
            ASSERT_EQ(d.selectedEmployees().size(), 1u);
            ASSERT_EQ(tables->count(), 2);
            clickAt(tables->viewport(), tables->visualItemRect(tables->item(0)).center());
            DesignTablePage* page = d.tablePage();
            ASSERT_TRUE(page->isOpen());
            ASSERT_EQ(page->table().id, personalTables[0]);
            const QString before = storedName(personalTables[0]);
            const QString typed = QStringLiteral("Y%1").arg(++run);
            typeIntoName(page, typed);
            ASSERT_TRUE(page->isEditing());
            // Only leaving by another employee with a stay keeps a screenshot.
            if (way.way == Way::OtherEmployee && a.answer == Answer::Stay)
                test::keepShot(&d, QStringLiteral("employee-designer-asks"));

            // As above, the action runs inside answerWhile, so its question is answered and every
            // text is collected.
            const QStringList texts = answerWhile(a.answer, [&] {
                switch (way.way) {
                    case Way::OtherEmployee:
                        clickAt(people->viewport(),
                                people->visualItemRect(people->item(1)).center());
                        break;
                    case Way::OtherTable:
                        clickAt(tables->viewport(),
                                tables->visualItemRect(tables->item(1)).center());
                        break;
                    case Way::AddTable:
                        d.addTableEntry()->trigger();
                        break;
                    case Way::Quit:
                        clickAt(d.exitButton(), d.exitButton()->rect().center());
                        break;
                }
            });
            // The question must be the first text, whichever of the four ways was taken.
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_EQ(texts.front(), kQuestion);
            // Saving answers append the typed text to the stored name. Every other answer leaves
            // the stored name as it was.
            if (saves(a.answer))
                EXPECT_EQ(storedName(personalTables[0]), before + typed);
            else
                EXPECT_EQ(storedName(personalTables[0]), before);
            // On a stay, the first employee, the first table and the typed name must all be
            // exactly as they were before leaving.
            if (stays(a.answer)) {
                EXPECT_TRUE(d.isVisible());
                ASSERT_EQ(d.selectedEmployees().size(), 1u);
                EXPECT_EQ(d.selectedEmployees()[0].eoId, employees[0].eoId);
                EXPECT_EQ(people->currentRow(), 0);
                ASSERT_EQ(tables->selectedItems().size(), 1);
                EXPECT_EQ(tables->currentRow(), 0);
                // The selected row's UserRole holds the table id, which identifies the row apart
                // from its text.
                EXPECT_EQ(tables->selectedItems()[0]->data(Qt::UserRole).toLongLong(),
                          personalTables[0]);
                ASSERT_TRUE(page->isOpen());
                EXPECT_EQ(page->table().id, personalTables[0]);
                EXPECT_EQ(page->nameEdit()->text(), before + typed);
                EXPECT_TRUE(page->isEditing());
            } else {
                switch (way.way) {
                    case Way::OtherEmployee:
                        ASSERT_EQ(d.selectedEmployees().size(), 1u);
                        EXPECT_EQ(d.selectedEmployees()[0].eoId, employees[1].eoId);
                        // Once the switch goes through, only the second employee's single table is
                        // listed and no table is open until one is clicked.
                        EXPECT_EQ(tables->count(), 1);
                        // The page's accept edit now shows the second employee's name.
                        EXPECT_EQ(page->acceptEdit()->text(), QStringLiteral("李四"));
                        EXPECT_FALSE(page->isOpen());
                        break;
                    case Way::OtherTable:
                        ASSERT_TRUE(page->isOpen());
                        // The other table opens with its stored name, and the typed change stays
                        // with the first table or is gone, depending on the answer.
                        EXPECT_EQ(page->table().id, personalTables[1]);
                        EXPECT_EQ(page->nameEdit()->text(), QStringLiteral("个人表二"));
                        break;
                    case Way::AddTable:
                        ASSERT_TRUE(page->isOpen());
                        // A new entry has id 0 and an empty name until it is saved.
                        EXPECT_EQ(page->table().id, 0);
                        EXPECT_TRUE(page->nameEdit()->text().isEmpty());
                        break;
                    case Way::Quit:
                        EXPECT_FALSE(d.isVisible());
                        break;
                }
            }
            // Discard is queued before close so that any table still edited closes without waiting
            // on the question.
            prompter.clear();
            prompter.answerDiscard();
            d.close();
        }
    }
}

// 保存 (Enter) on a table that cannot be saved says why and keeps the user on it, with every
// change he made; nothing is stored and the unit or employee he clicked is not opened.
TEST_F(TableDesignLeaving, ASaveThatIsRefusedKeepsTheUserOnHisTable) {
    // Sets the first item's weight by keyboard, as a user would. The value therefore goes through
    // the grid's editor, and Return commits it to the model.
    const auto typeWeight = [](DesignTablePage* page, const char* weight) {
        QTableView* grid = page->grid();
        grid->setCurrentIndex(page->model()->index(0, DesignItemModel::ColPoint));
        grid->setFocus();
        // the first key opens the grid's editor, the rest goes to it
        for (const char* c = weight; *c; ++c) {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target ? target : grid, *c);
        }
        // Return commits the editor. The wait lets the model take the value before the caller
        // reads it back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(30);
    };
    {
        SCOPED_TRACE("unit design, another unit");
        QPointer<TfrmTableDes> w = new TfrmTableDes(db());
        showActive(*w);
        w->tree()->setCurrentItem(w->tree()->itemFor(sales.id));
        w->tableList()->setCurrentItem(w->tableList()->topLevelItem(0));
        w->unitPages()->setCurrentIndex(TfrmTableDes::DetailPage);
        DesignTablePage* page = w->tablePage();
        // 40 with the other item's 50 makes 90, a total the save refuses.
        typeWeight(page, "40");
        ASSERT_EQ(page->items().items()[0].point, 40);
        // EnterKey answers the question with Enter, which here leads to a save attempt, as the
        // refusal text below shows.
        const QStringList texts = answerWhile(Answer::EnterKey, [&] {
            QTreeWidgetItem* item = w->tree()->itemFor(finance.id);
            clickAt(w->tree()->viewport(), w->tree()->visualItemRect(item).center());
        });
        // Exactly two texts are expected: the question and the refusal. A third would mean a
        // further question or message followed.
        ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
        EXPECT_EQ(texts[0], kQuestion);
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("保存失败！指标权重和不等于 100")));
        // Sales is still current, so the click on finance never took effect.
        EXPECT_EQ(w->tree()->currentItem(), w->tree()->itemFor(sales.id));
        EXPECT_EQ(w->unitPages()->currentIndex(), TfrmTableDes::DetailPage);
        // The page keeps the refused 40. The database keeps the old 50, so nothing was written.
        EXPECT_EQ(page->items().items()[0].point, 40);
        EXPECT_EQ(ListDesignItems(db(), salesTables[0])[0].point, 50);
        prompter.answerDiscard();
        w->close();
    }
    {
        SCOPED_TRACE("employee designer, another employee");
        TfrmEmpTableDes d(db(), employees);
        showActive(d);
        QListWidget* people = d.acceptList();
        clickAt(people->viewport(), people->visualItemRect(people->item(0)).center());
        clickAt(d.tableList()->viewport(),
                d.tableList()->visualItemRect(d.tableList()->item(0)).center());
        DesignTablePage* page = d.tablePage();
        ASSERT_TRUE(page->isOpen());
        // 45 and 50 make 95, again short of 100.
        typeWeight(page, "45");
        ASSERT_EQ(page->items().items()[0].point, 45);
        const QStringList texts = answerWhile(Answer::EnterKey, [&] {
            clickAt(people->viewport(), people->visualItemRect(people->item(1)).center());
        });
        ASSERT_EQ(texts.size(), 2) << texts.join('|').toStdString();
        EXPECT_EQ(texts[0], kQuestion);
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("保存失败！指标权重和不等于 100")));
        // The first employee is still the only one selected and his table is still open, so the
        // click on the second employee did not go through.
        ASSERT_EQ(d.selectedEmployees().size(), 1u);
        EXPECT_EQ(d.selectedEmployees()[0].eoId, employees[0].eoId);
        EXPECT_EQ(page->table().id, personalTables[0]);
        EXPECT_EQ(page->items().items()[0].point, 45);
        EXPECT_EQ(ListDesignItems(db(), personalTables[0])[0].point, 50);
        prompter.answerDiscard();
        d.close();
    }
}
