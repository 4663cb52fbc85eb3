// The check a page makes before it opens one table agrees with the list the evaluation
// windows offer, for every table of the demo company, current project or not.
#include <gtest/gtest.h>

#include <set>

#include "TestDatabase.h"
#include "appraisal/EvaluationTables.h"
#include "setup/DemoData.h"

using namespace zelta;
using appraisal::EvaluatorRole;

namespace {

TEST(EvaluatorTables, TheOneTableCheckAgreesWithTheEvaluatorsList) {
    test::TestDatabase fixture(test::TestDatabase::Schema);
    db::Database& db = fixture.db();
    setup::demo::fill(db);
    const db::Rows tables = db.select(QStringLiteral("select ET_ID,ET_AcceptMan,ET_AdminMan from ExamTable order by ET_ID"));
    ASSERT_FALSE(tables.empty());
    int listed = 0, unlisted = 0;
    for (const EvaluatorRole role : {EvaluatorRole::Self, EvaluatorRole::Main}) {
        const QString column = role == EvaluatorRole::Self ? QStringLiteral("ET_AcceptMan") : QStringLiteral("ET_AdminMan");
        for (const db::Row& t : tables) {
            const qint64 et = t.id(QStringLiteral("ET_ID"));
            const qint64 user = t.id(column);
            const qint64 other = t.id(role == EvaluatorRole::Self ? QStringLiteral("ET_AdminMan") : QStringLiteral("ET_AcceptMan"));
            std::set<qint64> offered;
            const appraisal::EvalTableList list = appraisal::ListEvaluatorTables(db, role, user);
            for (const auto* part : {&list.unitTables, &list.employeeTables})
                for (const auto& n : *part) offered.insert(n.etId);
            const bool expected = offered.count(et) > 0;
            (expected ? listed : unlisted)++;
            EXPECT_EQ(appraisal::IsTableEvaluator(db, role, user, et), expected) << et;
            if (other != user) EXPECT_FALSE(appraisal::IsTableEvaluator(db, role, other, et)) << et;
        }
    }
    EXPECT_FALSE(appraisal::IsTableEvaluator(db, EvaluatorRole::Self, tables.front().id(QStringLiteral("ET_AcceptMan")), 0));
    // Both outcomes occur: tables of the current project and of finished ones.
    EXPECT_GT(listed, 0);
    EXPECT_GT(unlisted, 0);
}

}  // namespace
