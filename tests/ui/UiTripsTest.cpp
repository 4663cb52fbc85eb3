// What a new user runs into in the staff and resources windows: dates typed key by key, filter
// dialogs, windows that learn of changes made elsewhere, exports that say where they wrote.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include "StaffUiFixture.h"
#include "UiTestSupport.h"
#include "org/StaffRegister.h"
#include "org/ui/TfrmEmpDetail.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmEmpSearch.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/PathTreeView.h"

using namespace zelta;
using org::TfrmEmpDetail;
using org::TfrmEmpInfo;
using test::onModal;
using widgets::NullableDateEdit;

namespace {

class UiTrips : public test::StaffUiTest {};

// Types `text` key by key; characters beyond ASCII (Chinese, as an input method hands them
// over) arrive as key events carrying their text.
void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Clicks into the box (as a user would, focus by mouse) and types `keys`.
void clickAndType(QWidget* box, const QString& keys) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    typeText(box, keys);
}

}  // namespace

TEST(TypedDates, TheFormsUsersTypeAreRead) {
    struct Case {
        const char* typed;
        QDate expected;  // invalid: no date
    };
    const Case cases[] = {
        {"1990-05-06", QDate(1990, 5, 6)},
        {"1990-5-6", QDate(1990, 5, 6)},
        {" 1990/05/06 ", QDate(1990, 5, 6)},
        {"1990.5.6", QDate(1990, 5, 6)},
        {"19900506", QDate(1990, 5, 6)},
        {"1990年5月6日", QDate(1990, 5, 6)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()},  // no such day
        {"1990-13-01", QDate()},
        {"1990-05/06", QDate()},  // separators mixed
        {"90-05-06", QDate()},    // two-digit years are guesses
        {"1990-05", QDate()},
        {"1899-12-31", QDate()},  // before the first date a column holds
        {"", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(widgets::parseTypedDate(QString::fromUtf8(c.typed)), c.expected);
    }
}

TEST_F(UiTrips, DateBoxesKeepWhatIsTyped) {
    QWidget form;
    auto* box = new NullableDateEdit(&form);
    auto* other = new QLineEdit(&form);
    box->setGeometry(0, 0, 200, 28);
    other->setGeometry(0, 40, 200, 28);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // An empty box stays empty when it is only entered and left.
    EXPECT_TRUE(box->isEmpty());
    box->setFocus();
    other->setFocus();
    EXPECT_FALSE(box->nullableDate().isValid());
    EXPECT_TRUE(box->isEmpty());

    // Typed into an empty box, in the forms people type; shown as yyyy-MM-dd on leaving.
    const std::pair<const char*, QDate> typed[] = {
        {"1990-05-06", QDate(1990, 5, 6)},
        {"1985/1/2", QDate(1985, 1, 2)},
        {"20011231", QDate(2001, 12, 31)},
    };
    for (const auto& [keys, expected] : typed) {
        SCOPED_TRACE(keys);
        box->clear();
        clickAndType(box, QString::fromUtf8(keys));
        EXPECT_EQ(box->nullableDate(), expected) << "read before leaving the box";
        other->setFocus();
        EXPECT_EQ(box->text(), expected.toString(QStringLiteral("yyyy-MM-dd")));
    }

    // Clicking into a filled box and typing replaces its date; Ctrl+A works too.
    clickAndType(box, QStringLiteral("1970-01-02"));
    EXPECT_EQ(box->nullableDate(), QDate(1970, 1, 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("1971-03-04"));
    EXPECT_EQ(box->nullableDate(), QDate(1971, 3, 4));

    // Delete empties it; Up starts an empty box from today and steps a day.
    int changes = 0;
    QObject::connect(box, &NullableDateEdit::valueChanged, [&] { ++changes; });
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_TRUE(box->isEmpty());
    EXPECT_FALSE(box->nullableDate().isValid());
    EXPECT_EQ(changes, 1);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->nullableDate(), QDate::currentDate());
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->nullableDate(), QDate::currentDate().addDays(1));

    // Text that is no date is kept, not read as a date, and not acceptable for saving.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1990-02-30"));
    other->setFocus();
    EXPECT_EQ(box->text(), QStringLiteral("1990-02-30"));
    EXPECT_FALSE(box->isAcceptable());
    // Letters never get in.
    box->clear();
    QTest::keyClicks(box, QStringLiteral("ab1990-01-01"));
    EXPECT_EQ(box->nullableDate(), QDate(1990, 1, 1));

    // The calendar opens on the box's date and a click there fills the box.
    box->showCalendar();
    ASSERT_TRUE(box->calendar());
    EXPECT_EQ(box->calendar()->selectedDate(), QDate(1990, 1, 1));
    emit box->calendar()->clicked(QDate(1990, 1, 15));
    EXPECT_EQ(box->nullableDate(), QDate(1990, 1, 15));
}

TEST_F(UiTrips, TypedDatesReachTheEmployeeRowAndBadOnesAreRefused) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    ASSERT_TRUE(w.selectNode(clerk.id));
    w.LoadCmdClick();
    TfrmEmpDetail d(db(), w.staffList(), 0, TfrmEmpDetail::AddMode, w.tree()->currentNode(),
                    sales.text);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    typeText(d.editor(QStringLiteral("E_Name")), QStringLiteral("赵六"));
    QTest::keyClicks(d.editor(QStringLiteral("E_Num")), QStringLiteral("Z06"));
    clickAndType(d.editor(QStringLiteral("E_Birthday")), QStringLiteral("1990-05-06"));
    clickAndType(d.editor(QStringLiteral("E_ComeTime")), QStringLiteral("2015/7/1"));
    d.pages()->setCurrentIndex(1);
    clickAndType(d.editor(QStringLiteral("EP_EndTime")), QStringLiteral("2026-13-01"));

    // The contract date is no date: saving names the fault and shows the box.
    d.SaveCmdClick();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("日期格式不正确")));
    EXPECT_EQ(d.state(), TfrmEmpDetail::State::Insert);
    EXPECT_EQ(d.pages()->currentIndex(), 1);
    QTest::keyClick(d.editor(QStringLiteral("EP_EndTime")), Qt::Key_Delete);
    d.pages()->setCurrentIndex(2);
    clickAndType(d.editor(QStringLiteral("E_Self11")), QStringLiteral("2020年2月3日"));
    d.SaveCmdClick();
    ASSERT_EQ(d.state(), TfrmEmpDetail::State::Browse);

    const auto row = db().selectOne(
        QStringLiteral("select E_Birthday,E_ComeTime,EP_EndTime,E_Self11 from Employee "
                       "where E_Num='Z06'"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->date(QStringLiteral("E_Birthday")), QDate(1990, 5, 6));
    EXPECT_EQ(row->date(QStringLiteral("E_ComeTime")), QDate(2015, 7, 1));
    EXPECT_FALSE(row->date(QStringLiteral("EP_EndTime")).isValid()) << "Delete left it empty";
    EXPECT_EQ(row->date(QStringLiteral("E_Self11")), QDate(2020, 2, 3));
}

TEST_F(UiTrips, ContractSearchTakesTypedDates) {
    db().exec(QStringLiteral("update Employee set EP_EndTime=? where E_ID=?"),
              {QDate(1999, 3, 31), li});
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    onModal<org::TfrmEmpSearch>([](org::TfrmEmpSearch* d) {
        clickAndType(d->fromEdit(), QStringLiteral("1999-03-01"));
        clickAndType(d->toEdit(), QStringLiteral("1999.3.31"));
        d->OKCmdClick();
    });
    w.SearchCmdClick();
    ASSERT_EQ(w.staffList().rowCount(), 1);
    EXPECT_EQ(w.staffList().employeeIdAt(0), li);
}

TEST_F(UiTrips, StaffWindowOnTheRootShowsAHintOrTheWholeOrganizationAndItsCommands) {
    // Own-organization scope: the root is only the way to the own unit.
    {
        TfrmEmpInfo w(db(), 2, fixture().adminId());
        ASSERT_TRUE(w.tree()->currentNode()->isRoot());
        EXPECT_TRUE(w.hintLabel()->isVisibleTo(&w));
        EXPECT_FALSE(w.pages()->isVisibleTo(&w));
        EXPECT_TRUE(w.exitButton()->isVisibleTo(&w));
        EXPECT_TRUE(w.exitButton()->isEnabled());
        EXPECT_TRUE(w.loadButton()->isVisibleTo(&w));
        EXPECT_FALSE(w.loadButton()->isEnabled());
    }
    // Global scope: the root lists the whole organization.
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    ASSERT_TRUE(w.tree()->currentNode()->isRoot());
    EXPECT_FALSE(w.hintLabel()->isVisibleTo(&w));
    EXPECT_TRUE(w.pages()->isVisibleTo(&w));
    EXPECT_TRUE(w.loadButton()->isEnabled());
    EXPECT_TRUE(w.exitButton()->isEnabled());

    w.selectNode(clerk.id);
    EXPECT_FALSE(w.hintLabel()->isVisibleTo(&w));
    EXPECT_TRUE(w.pages()->isVisibleTo(&w));
    EXPECT_TRUE(w.loadButton()->isEnabled());
}

// The list says what it holds: the node's staff, every suspended employee, or the contracts
// of the period searched, whatever the tree still highlights.
TEST_F(UiTrips, StaffListIsCaptionedWithWhatItHolds) {
    ASSERT_TRUE(org::SuspendEmployee(db(), li));
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    EXPECT_EQ(w.listCaption()->text(), QStringLiteral("“销售员”的人员"));
    w.SuspendedListClick();
    EXPECT_EQ(w.listCaption()->text(), QStringLiteral("待岗人员（全部机构）"));
    onModal<org::TfrmEmpSearch>([](org::TfrmEmpSearch* d) {
        d->fromEdit()->setNullableDate(QDate(2025, 3, 1));
        d->toEdit()->setNullableDate(QDate(2025, 3, 31));
        d->OKCmdClick();
    });
    w.SearchCmdClick();
    EXPECT_EQ(w.listCaption()->text(),
              QStringLiteral("合同查询：2025-03-01 至 2025-03-31 期间到期的合同（全部机构）"));
    w.selectNode(sales.id);
    EXPECT_TRUE(w.listCaption()->text().isEmpty()) << "no list, no caption";
}

// Units and posts added, renamed or deleted by the organization operations show in an open
// staff window at once; the list it holds stays open unless its node went.
TEST_F(UiTrips, StaffWindowFollowsChangesToTheOrganization) {
    TfrmEmpInfo w(db(), 3, fixture().adminId());
    const auto added = org::AddTreeNode(db(), org::TreeKind::Org, sales, org::Placing::Child,
                                        QStringLiteral("临时岗"), org::PostNode);
    ASSERT_TRUE(added.node);
    ASSERT_TRUE(w.tree()->itemFor(added.node->id)) << "a new post shows at once";

    // Renaming the unit of the loaded post keeps the list open, with the new unit name.
    w.selectNode(clerk.id);
    w.LoadCmdClick();
    ASSERT_EQ(w.staffList().rowCount(), 2);
    ASSERT_TRUE(
        org::RenameTreeNode(db(), org::TreeKind::Org, sales, QStringLiteral("销售一部")).changed);
    EXPECT_EQ(w.tree()->itemFor(sales.id)->text(0), QStringLiteral("销售一部"));
    EXPECT_EQ(w.tree()->currentNode()->id, clerk.id);
    ASSERT_TRUE(w.staffList().isOpen());
    EXPECT_EQ(w.staffList().index(0, org::StaffListModel::Dpt).data().toString(),
              QStringLiteral("销售一部"));

    // Deleting the selected post: it leaves the tree, and 新 增 has nothing to add to.
    w.selectNode(added.node->id);
    w.LoadCmdClick();
    ASSERT_TRUE(w.addButton()->isEnabled());
    ASSERT_EQ(org::DeleteTreeNode(db(), org::TreeKind::Org, *added.node).notice, org::Notice::Info);
    EXPECT_EQ(w.tree()->itemFor(added.node->id), nullptr);
    EXPECT_TRUE(w.tree()->currentNode()->isRoot());
    EXPECT_FALSE(w.staffList().isOpen());
    EXPECT_FALSE(w.addButton()->isEnabled());
}
