/*
 * Builds one sound unit design, then applies a single corrupting SQL statement for each case and
 * runs the design checker, which appends its messages to a list. The design is a unit object
 * holding one two-item table of weight 100. The sound case expects an empty list. Every other case
 * expects its named message somewhere among the joined lines.
 */
#include <gtest/gtest.h>

#include "DesignFixture.h"
#include "setup/DesignInvariants.h"

using namespace zelta;
using zelta::test::DesignFixture;
using zelta::test::TestDatabase;

namespace {

// A designed object is sound; each corruption is named by the checker.
TEST(DesignInvariants, NamesEachCorruption) {
    struct Case {
        const char* what;
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"sound", nullptr, nullptr},
        {"total off", "update ExamObject set EO_NowPower=90", "权重和记为 90"},
        {"flag off", "update ExamObject set EO_BeginFlag=0", "设计完毕否为否"},
        {"item without table", "delete from ExamTable", "考核表明细没有所属的考核表"},
        {"scale without item", "delete from ExamData", "达标标度没有所属的考核表明细"},
        {"note without table", "insert into PerNote(ET_ID,PN_Check) values (987654,0)",
         "绩效信息没有所属的考核表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh database and fixture, so one corruption never carries into the
        // next case's check.
        TestDatabase t;
        DesignFixture f(t.db());
        const qint64 eo = f.unitObject(f.org.unit(f.org.root(), QStringLiteral("部")));
        f.saveTable(eo, f.evenTemplate(QStringLiteral("模板"), 2, 50), 100);
        // A null statement marks the sound case and leaves the design as saved.
        if (c.sql) t.db().exec(QString::fromUtf8(c.sql));
        QStringList out;
        setup::invariants::checkTableDesign(t.db(), out);
        // A sound design must yield no message at all; the joined list is printed on failure so
        // the unexpected message shows.
        if (!c.expected) {
            EXPECT_TRUE(out.isEmpty()) << out.join(QLatin1Char('\n')).toStdString();
        } else {
            // Only containment is checked, so one corruption may also trigger further messages
            // without failing the case.
            EXPECT_TRUE(out.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.expected)))
                << out.join(QLatin1Char('\n')).toStdString();
        }
    }
}

}  // namespace
