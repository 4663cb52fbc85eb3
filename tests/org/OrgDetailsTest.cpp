/*
 * Tests reading and saving the company name and the detail fields of units and posts against a
 * fresh test database. The name test runs a table of typed values through SetCompanyName in order
 * on one database, each time passing the name just read as the current one, and checks both
 * whether a write was reported and what is stored afterwards. The details test builds a unit and a
 * post with OrgFixture, fills every detail field, saves, reads back and compares whole structs. It
 * then deletes the unit's Organize row to see a save refused.
 */
#include <gtest/gtest.h>

#include "OrgFixture.h"
#include "TestDatabase.h"
#include "org/OrgDetails.h"

using namespace zelta;
using org::TreeNode;
using test::OrgFixture;
using test::TestDatabase;

TEST(OrgDetails, CompanyNameIsWrittenOnlyWhenChanged) {
    TestDatabase t;
    auto& db = t.db();
    // The test database's starting name; the first three cases expect it to survive unchanged.
    const QString current = org::ReadCompanyName(db);
    EXPECT_EQ(current, QStringLiteral("测试公司"));
    // The cases share one database, so each starts from the name the previous case left. Repeating
    // the name, an empty string and blanks all report no write; a name with an apostrophe is
    // written as typed.
    struct Case {
        QString typed;
        bool written;
        QString stored;
    } cases[] = {
        {QStringLiteral("测试公司"), false, QStringLiteral("测试公司")},
        {QString(), false, QStringLiteral("测试公司")},
        {QStringLiteral("   "), false, QStringLiteral("测试公司")},
        {QStringLiteral("O'Neil 公司"), true, QStringLiteral("O'Neil 公司")},
    };
    for (const Case& c : cases) {
        // The current name is reread on each pass, so the "changed" decision compares against what
        // is stored, not a constant.
        EXPECT_EQ(org::SetCompanyName(db, org::ReadCompanyName(db), c.typed), c.written) << c.typed.toStdString();
        EXPECT_EQ(org::ReadCompanyName(db), c.stored);
    }
}

TEST(OrgDetails, UnitAndPostDetailsRoundTripButNeverTheName) {
    TestDatabase t;
    auto& db = t.db();
    OrgFixture f(db);
    const TreeNode unit = f.unit(f.root(), QStringLiteral("研发部"));
    const TreeNode post = f.post(unit, QStringLiteral("工程师"));

    auto u = org::ReadUnitDetails(db, unit.id);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, QStringLiteral("研发部"));
    // Changing the name before saving lets the read-back show that SaveUnitDetails leaves the name
    // column alone.
    u->name = QStringLiteral("不应写入");
    u->number = QStringLiteral("D-01");
    u->shortName = QStringLiteral("研发");
    u->sort = QStringLiteral("职能");
    // A newline and single quotes check that the text is stored exactly as given.
    u->work = QStringLiteral("第一行\n第二行 'quoted'");
    u->function = QStringLiteral("研究");
    u->magArea = QStringLiteral("全公司");
    auto out = org::SaveUnitDetails(db, *u);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("保存成功!"));
    auto back = org::ReadUnitDetails(db, unit.id);
    // With the original name restored, the structs compare equal only if every other field
    // round-tripped and the name was not written.
    u->name = QStringLiteral("研发部");
    EXPECT_EQ(*back, *u);

    auto p = org::ReadPostDetails(db, post.id);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, QStringLiteral("工程师"));
    p->number = QStringLiteral("P-7");
    p->reqSex = QStringLiteral("不限");
    p->duty = QStringLiteral("编码");
    p->magArea = QStringLiteral("模块");
    EXPECT_TRUE(org::SavePostDetails(db, *p).ok);
    EXPECT_EQ(*org::ReadPostDetails(db, post.id), *p);

    // A row that is gone cannot be saved: said so, not reported as saved.
    db.exec(QStringLiteral("delete from Organize where ST_ID=?"), {unit.id});
    EXPECT_FALSE(org::ReadUnitDetails(db, unit.id));
    // u still carries the deleted unit's id, so this save targets a row that no longer exists.
    out = org::SaveUnitDetails(db, *u);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("保存失败!"));
}
