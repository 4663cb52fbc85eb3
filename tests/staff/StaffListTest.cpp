/*
 * Tests the staff list: a StaffListModel opened on a StaffListSource and narrowed by a
 * StaffFilter, over the small StaffOrg. The Listed fixture hires four employees whose contracts
 * end a day apart, so each node, filter and contract-date case picks a known set of staff numbers.
 * Results are compared as sets through numbersIn, so the order of rows does not matter. The last
 * test writes more than two pages of rows directly and checks that the model reads only the pages
 * whose rows are asked for.
 */
#include <gtest/gtest.h>

#include <set>

#include "StaffFixture.h"
#include "db/Transaction.h"
#include "org/StaffAccounts.h"
#include "org/StaffFilter.h"
#include "org/StaffListModel.h"
#include "org/StaffListSource.h"
#include "org/StaffRegister.h"

using namespace zelta;
using org::StaffFilter;
using org::StaffListModel;
using org::StaffListSource;
using test::OrgFixture;
using test::person;
using test::StaffOrg;
using test::TestDatabase;

namespace {

// Collects the Num column of every row; reading a cell makes the model load the page holding it,
// so this loads every page.
std::set<QString> numbersIn(const StaffListModel& m) {
    std::set<QString> s;
    for (int r = 0; r < m.rowCount(); ++r)
        s.insert(m.index(r, StaffListModel::Num).data().toString());
    return s;
}

// Builds an enabled filter; a case that needs it switched off clears enabled afterwards.
StaffFilter filter(bool byName, const QString& name, bool byNumber, const QString& number,
                   bool heads) {
    StaffFilter f;
    f.enabled = true;
    f.byName = byName;
    f.name = name;
    f.byNumber = byNumber;
    f.number = number;
    f.headsOnly = heads;
    return f;
}

// 总部岗: 张三 (A01, head), 张小三 (A02), 李四 (B01); 三级岗: 王五 (C01). Their contracts
// end on 1, 2, 3 and 4 June 2024.
struct Listed {
    // The eIds of 张三, 李四 and 王五 are kept for the tests that suspend or look up one of them.
    explicit Listed(db::Database& db) : f(db), o(f) {
        // Only the head flag and the contract end day differ between hires; CreateEmployee places
        // each on the given post.
        auto add = [&](const char* num, const char* name, qint64 post, int endDay,
                       bool head = false) {
            auto r = person(QString::fromLatin1(num), QString::fromUtf8(name));
            r.admin = head;
            r.contractEnd = QDate(2024, 6, endDay);
            return org::CreateEmployee(db, r, post).eId;
        };
        zhang = add("A01", "张三", o.hqPost.id, 1, true);
        add("A02", "张小三", o.hqPost.id, 2);
        li = add("B01", "李四", o.hqPost.id, 3);
        wang = add("C01", "王五", o.l3Post.id, 4);
    }
    OrgFixture f;
    StaffOrg o;
    qint64 zhang = 0, li = 0, wang = 0;
};

}  // namespace

// A name made only of blanks counts as blank and gives the message, while a real name gives an
// empty string.
TEST(StaffFilter, NameMustNotBeBlankWhenFilteringByName) {
    EXPECT_EQ(org::checkStaffFilter(filter(true, QStringLiteral("  "), false, {}, false)),
              QStringLiteral("姓名不能空！"));
    EXPECT_EQ(org::checkStaffFilter(filter(true, QStringLiteral("张"), false, {}, false)),
              QString());
}

TEST(StaffList, NodeListsFollowThePlacementAndTheFilterNarrowsThem) {
    TestDatabase t;
    auto& db = t.db();
    Listed l(db);
    StaffListModel m(db);
    // A new model is closed until open is called.
    EXPECT_FALSE(m.isOpen());

    // The third argument of ofNode is the node's level: hq is 1, l2 is 2, hqPost is 2 and the root
    // is 0. The root list also holds the admin, who is placed but is not one of the four hires.
    struct Case {
        const char* what;
        StaffListSource source;
        StaffFilter filter;
        std::set<QString> expect;
    } cases[] = {
        {"the level-1 unit holds everyone below it",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         {},
         {"A01", "A02", "B01", "C01"}},
        {"a deeper unit", StaffListSource::ofNode(l.o.l2.id, org::UnitNode, 2), {}, {"C01"}},
        {"a post",
         StaffListSource::ofNode(l.o.hqPost.id, org::PostNode, 2),
         {},
         {"A01", "A02", "B01"}},
        {"the root: everyone placed",
         StaffListSource::ofNode(l.f.root().id, org::RootNode, 0),
         {},
         {"admin", "A01", "A02", "B01", "C01"}},
        {"name contains",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         filter(true, QStringLiteral("三"), false, {}, false),
         {"A01", "A02"}},
        {"number in other letter case",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         filter(false, {}, true, QStringLiteral("b01"), false),
         {"B01"}},
        {"heads only",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         filter(false, {}, false, {}, true),
         {"A01"}},
        {"a % in the name is literal",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         filter(true, QStringLiteral("%"), false, {}, false),
         {}},
        {"filter switched off",
         StaffListSource::ofNode(l.o.hq.id, org::UnitNode, 1),
         [] {
             auto f = filter(true, QStringLiteral("李"), false, {}, false);
             // With enabled cleared the name criterion is ignored and the full level-1 list comes
             // back.
             f.enabled = false;
             return f;
         }(),
         {"A01", "A02", "B01", "C01"}},
    };
    // Each case reopens the same model. The % case expects nobody, so filter text is matched
    // literally and not as a pattern.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m.open(c.source, c.filter));
        EXPECT_EQ(numbersIn(m), c.expect);
    }

    // Suspended staff leave the node lists and make the 待岗 list; reopening after a filter
    // change shows the narrowed list of the same source.
    ASSERT_TRUE(org::SuspendEmployee(db, l.li));
    // After the suspension B01 drops out of the post's list.
    ASSERT_TRUE(m.open(StaffListSource::ofNode(l.o.hqPost.id, org::PostNode, 2)));
    EXPECT_EQ(numbersIn(m), (std::set<QString>{"A01", "A02"}));
    // setFilter reloads the source that was last opened, with no second call to open.
    ASSERT_TRUE(m.setFilter(filter(true, QStringLiteral("小"), false, {}, false)));
    EXPECT_EQ(numbersIn(m), (std::set<QString>{"A02"}));
    ASSERT_TRUE(m.open(StaffListSource::suspended()));
    EXPECT_EQ(numbersIn(m), (std::set<QString>{"B01"}));
    // stateAt gives 1 for the suspended employee, and his Post column shows the single blank
    // written by the suspension.
    EXPECT_EQ(m.stateAt(0), 1);
    EXPECT_EQ(m.index(0, StaffListModel::Post).data().toString(), QStringLiteral(" "));
}

TEST(StaffList, ContractSearchTakesBothEndsAndSuspendedStaff) {
    TestDatabase t;
    auto& db = t.db();
    Listed l(db);
    ASSERT_TRUE(org::SuspendEmployee(db, l.li));  // B01's contract ends 2024-06-03
    StaffListModel m(db);
    struct Case {
        QDate from, to;
        std::set<QString> expect;
    } cases[] = {
        {QDate(2024, 6, 3), QDate(2024, 6, 3), {"B01"}},
        {QDate(2024, 6, 2), QDate(2024, 6, 4), {"A02", "B01", "C01"}},
        {QDate(2024, 6, 5), QDate(2024, 12, 31), {}},
        {QDate(2024, 6, 3), QDate(2024, 6, 1), {}},
    };
    // Both ends of the range are inclusive: 3 to 3 June finds B01 even though he is suspended. A
    // range that starts after it ends finds nobody.
    for (const Case& c : cases) {
        ASSERT_TRUE(m.open(StaffListSource::contractsEnding(c.from, c.to)));
        EXPECT_EQ(numbersIn(m), c.expect) << c.from.toString().toStdString();
    }
    // checkContractSearch refuses an unset start date and accepts equal dates.
    EXPECT_EQ(org::checkContractSearch(QDate(), QDate(2024, 1, 1)), QStringLiteral("请选择日期！"));
    EXPECT_EQ(org::checkContractSearch(QDate(2024, 1, 1), QDate(2024, 1, 1)), QString());
}

TEST(StaffList, RowsAreReadAPageAtATimeAsTheyAreShown) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    test::StaffOrg o(f);
    // Two full pages plus 17 rows, so the last row sits on a third page that can be loaded without
    // the second one.
    const int n = StaffListModel::kPageSize * 2 + 17;
    // Written in one go: the list only reads these rows.
    db::inTransaction(db, [&] {
        db::Statement add =
            db.prepare(QStringLiteral("insert into Employee(E_Num,E_Name,E_State,E_Dpt,E_Post) "
                                      "values (?,?,0,?,?) returning E_ID"));
        // One placement computed from the level-4 post serves every row.
        const auto placement = org::placementForPost(o.l3Post.id, o.l3Post.path, o.l3Post.level);
        for (int i = 0; i < n; ++i) {
            // Numbers are padded to four digits (P0000, P0001, …), and the row written first is
            // expected at row 0.
            const qint64 id =
                add.executeReturningId({QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
                                        QStringLiteral("员工%1").arg(i), o.l3.text, o.l3Post.text});
            org::writePlacement(db, id, placement);
        }
    });
    StaffListModel m(db);
    ASSERT_TRUE(m.open(StaffListSource::ofNode(o.l3.id, org::UnitNode, 3)));
    // rowCount is known as soon as the model opens, before any page is read.
    EXPECT_EQ(m.rowCount(), n);
    EXPECT_EQ(m.pagesLoaded(), 0);
    // Reading row 0 loads the first page.
    EXPECT_EQ(m.index(0, StaffListModel::Num).data().toString(), QStringLiteral("P0000"));
    EXPECT_EQ(m.pagesLoaded(), 1);
    const int last = n - 1;
    EXPECT_EQ(m.index(last, StaffListModel::Name).data().toString(),
              QStringLiteral("员工%1").arg(last));
    EXPECT_EQ(m.index(last, StaffListModel::Dpt).data().toString(), o.l3.text);
    // Admin is shown as the text 否 for these rows, which were inserted without a head flag.
    EXPECT_EQ(m.index(last, StaffListModel::Admin).data().toString(), QStringLiteral("否"));
    EXPECT_EQ(m.pagesLoaded(), 2);  // the middle page was never asked for
    // rowOf maps the id from employeeIdAt back to the same row.
    EXPECT_EQ(m.rowOf(m.employeeIdAt(last)), last);

    // close drops the rows, so rowCount falls to 0.
    m.close();
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(m.rowCount(), 0);
}
