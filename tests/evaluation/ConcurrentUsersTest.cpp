// Evaluators and the administrator's designer on one object at the same time, each on a
// connection of its own. The meetings the multi-user load test provoked: a design save or
// delete against an audit (they took the same two rows in opposite order and deadlocked), and
// a scoring transaction that the server chose to break a deadlock. Plus the object scores
// following a table added to or deleted from a finished object.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "EvaluationFixture.h"
#include "OtherUser.h"
#include "TestDatabase.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/TableDesign.h"
#include "setup/Invariants.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Waits (up to five seconds) until some connection of the database waits for a row lock.
bool waitForALockWaiter(db::Database& db) {
    for (int i = 0; i < 500; ++i) {
        // Inside a transaction the activity view is read once and kept: read it afresh.
        db.select(QStringLiteral("select pg_stat_clear_snapshot()"));
        if (db.scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                     "datname=current_database() and wait_event_type='Lock'"))
                .toInt() > 0)
            return true;
        QThread::msleep(10);
    }
    return false;
}

class ConcurrentUsers : public ::testing::Test {
  protected:
    void SetUp() override {
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        eo = ev::addEmployeeObject(db(), project, self, 100);
        et = ev::addTable(db(), eo, QStringLiteral("业绩表"), 100, 100, self, main);
        ed = ev::addItem(db(), et, QStringLiteral("工作业绩"), 100);
        MainChanges m;
        m.scores = {{ed, 80}};
        ASSERT_TRUE(SaveMain(db(), et, main, false, m));
    }

    db::Database& db() { return fixture.db(); }

    double objectValue(const char* column) {
        return ev::number(
            db(), QStringLiteral("select %1 from ExamObject where EO_ID=?").arg(QLatin1String(column)),
            eo);
    }

    // A new table of weight `power` for the object, saved through the designer.
    SaveResult addDesignedTable(db::Database& conn, int power) {
        DesignTable t = NewTable(eo);
        t.name = QStringLiteral("附加表");
        t.nowTotal = 100;
        t.power = power;
        t.acceptMan = self;
        t.adminMan = main;
        DesignItemList items;
        items.replace({DesignItem{0, 0, QStringLiteral("附加指标"), 100}});
        return SaveTable(conn, t, items, {}, {});
    }

    test::TestDatabase fixture;
    qint64 project = 0, self = 0, main = 0, eo = 0, et = 0, ed = 0;
};

// A desk opens the table; the same side is saved on another connection (the evaluator's page
// in a browser). The desk's save, and its submit or audit, are refused and what the other
// saved stays; opened again, the desk saves. Both sides.
TEST_F(ConcurrentUsers, ADeskSaveOfATableSavedElsewhereSinceItOpenedIsRefused) {
    for (const EvaluatorRole role : {EvaluatorRole::Self, EvaluatorRole::Main}) {
        const bool isSelf = role == EvaluatorRole::Self;
        SCOPED_TRACE(isSelf ? "self" : "main");
        const qint64 who = isSelf ? self : main;
        const auto save = [&](db::Database& conn, double score, const QString& stamp) {
            if (isSelf) {
                SelfChanges c;
                c.scores = {{ed, score}};
                return SaveSelf(conn, et, who, false, c, stamp);
            }
            MainChanges c;
            c.scores = {{ed, score}};
            return SaveMain(conn, et, who, false, c, stamp);
        };
        const auto stored = [&] {
            return ev::number(
                db(),
                isSelf ? QStringLiteral("select ED_SelfRight from ExamData where ED_ID=?")
                       : QStringLiteral("select ED_AdminRight from ExamData where ED_ID=?"),
                ed);
        };
        const auto desk = OpenEvalTable(db(), et, role);
        ASSERT_TRUE(desk);
        {
            auto other = fixture.reopen();
            const auto page = OpenEvalTable(*other, et, role);
            ASSERT_TRUE(page);
            ASSERT_TRUE(save(*other, 60, page->stamp));
        }
        const db::Outcome refused = save(db(), 95, desk->stamp);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.message, ChangedByOtherText());
        EXPECT_DOUBLE_EQ(stored(), 60);
        const db::Outcome closing = isSelf ? SubmitSelfEvaluation(db(), et, who, false, desk->stamp)
                                           : AuditTable(db(), et, who, false, desk->stamp);
        EXPECT_EQ(closing.message, ChangedByOtherText());
        const EvalTable t = *ReadEvalTable(db(), et);
        EXPECT_FALSE(isSelf ? t.selfFlag : t.adminFlag);

        const auto again = OpenEvalTable(db(), et, role);
        ASSERT_TRUE(again);
        EXPECT_NE(again->stamp, desk->stamp);
        EXPECT_TRUE(save(db(), 95, again->stamp));
        EXPECT_DOUBLE_EQ(stored(), 95);
    }
}

// The server breaks a deadlock by failing one of the two transactions. When that is an audit,
// the audit runs again once the other user is done and succeeds: the evaluator never sees it.
TEST_F(ConcurrentUsers, AnAuditTheServerPicksToBreakADeadlockRunsAgainAndSucceeds) {
    if (!fixture.isPostgres()) GTEST_SKIP() << "row locks and deadlocks are PostgreSQL's";
    std::atomic<bool> otherFailed = false, tableHeld = false;
    // The other user takes the table row first and, once the audit waits for it, the object
    // row the audit holds. Its own deadlock check is put off, so the audit's check comes
    // first and the server fails the audit.
    std::thread other([&] {
        try {
            auto conn = fixture.reopen();
            conn->begin();
            conn->exec(QStringLiteral("set local deadlock_timeout = '10s'"));
            conn->select(QStringLiteral("select ET_ID from ExamTable where ET_ID=? for update"), {et});
            tableHeld = true;
            waitForALockWaiter(*conn);
            conn->select(QStringLiteral("select EO_ID from ExamObject where EO_ID=? for update"), {eo});
            QThread::msleep(200);
            conn->commit();
        } catch (const db::DbError&) {
            otherFailed = true;
            tableHeld = true;
        }
    });
    db::Outcome audited;
    std::thread auditor([&] {
        auto conn = fixture.reopen();
        // Its own deadlock check comes a while after it starts to wait, by when the other
        // user has surely closed the circle (a busy test machine can be slow to).
        conn->exec(QStringLiteral("set deadlock_timeout = '3s'"));
        while (!tableHeld) QThread::msleep(5);
        try {
            audited = AuditTable(*conn, et, main, false);
        } catch (const db::DbError& e) {
            audited = db::Outcome::failure(e.text());
        }
    });
    auditor.join();
    other.join();
    EXPECT_FALSE(otherFailed);
    ASSERT_TRUE(audited) << audited.message.toStdString();
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum"), 80);
    EXPECT_TRUE(objectValue("EO_EndFlag"));
}

// After the last attempt the evaluator is told that other users kept the database busy, and
// nothing of the operation is written.
TEST_F(ConcurrentUsers, ATransactionThatKeepsLosingGivesUpWithAClearMessage) {
    int runs = 0;
    try {
        db::inRetryingTransaction(
            db(),
            [&] {
                ++runs;
                db().exec(QStringLiteral("update ExamTable set ET_AdminIdea='半途' where ET_ID=?"), {et});
                throw db::DbError(QStringLiteral("deadlock detected"), true);
            },
            3);
        FAIL() << "the transaction should have given up";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.transient());
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("数据库忙：与其他用户的操作冲突，已重试 3 次")))
            << e.text().toStdString();
    }
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(ReadEvalTable(db(), et)->adminIdea.isEmpty());
}

// While an evaluator holds the object (half-way through an audit), the designer's save and
// delete wait for it without taking the table row first: a third connection can still lock
// the table row, so the evaluator can never be left waiting for the designer in turn.
TEST_F(ConcurrentUsers, TheDesignerWaitsForTheObjectBeforeTakingItsTable) {
    if (!fixture.isPostgres()) GTEST_SKIP() << "row locks are PostgreSQL's; SQLite has one writer";
    const SaveResult extra = addDesignedTable(db(), 10);
    ASSERT_TRUE(extra.ok) << extra.message.toStdString();

    const struct {
        const char* name;
        std::function<bool(db::Database&)> run;
    } cases[] = {
        {"re-save", [&](db::Database& c) {
             auto t = OpenTable(c, extra.etId);
             DesignItemList items;
             items.load(c, extra.etId);
             t->power = 20;
             return SaveTable(c, *t, items, {}, {}).ok;
         }},
        {"delete", [&](db::Database& c) { return DeleteTable(c, extra.etId).ok; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bool done = false;
        std::thread designer;
        test::whileOtherUserHolds(
            fixture,
            [&](db::Database& evaluator) {
                ASSERT_TRUE(LockEvalTable(evaluator, et, EvaluatorRole::Main, main, false).refusal.isEmpty());
            },
            [&] {
                designer = std::thread([&] {
                    auto conn = fixture.reopen();
                    try {
                        done = k.run(*conn);
                    } catch (const db::DbError& e) {
                        ADD_FAILURE() << e.text().toStdString();
                    }
                });
                EXPECT_TRUE(waitForALockWaiter(db())) << "the designer never waited";
                bool free = false;
                try {
                    db().begin();
                    free = !db().select(QStringLiteral("select ET_ID from ExamTable where ET_ID=? "
                                                       "for update nowait"),
                                        {extra.etId})
                                .empty();
                } catch (const db::DbError& e) {
                    ADD_FAILURE() << "the designer holds the table row: " << e.text().toStdString();
                }
                db().rollback();
                EXPECT_TRUE(free);
            },
            600);
        designer.join();
        EXPECT_TRUE(done);
    }
    EXPECT_EQ(ListDesignTables(db(), eo).size(), 1u);
    EXPECT_TRUE(setup::invariants::check(db()).isEmpty());
}

// A finished object takes a new table: it is no longer finished until that table is audited.
// Deleting the only table that waits finishes it again, with the scores of what is left.
TEST_F(ConcurrentUsers, TheObjectScoresFollowATableAddedToOrDeletedFromAFinishedObject) {
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    ASSERT_TRUE(objectValue("EO_EndFlag"));

    const SaveResult extra = addDesignedTable(db(), 25);
    ASSERT_TRUE(extra.ok);
    EXPECT_FALSE(objectValue("EO_EndFlag"));
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum"), 0);
    EXPECT_EQ(objectValue("EO_NowPower"), 125);
    EXPECT_TRUE(setup::invariants::check(db()).isEmpty());

    ASSERT_TRUE(DeleteTable(db(), extra.etId));
    EXPECT_TRUE(objectValue("EO_EndFlag"));
    EXPECT_DOUBLE_EQ(objectValue("EO_AdminSum"), 80);
    EXPECT_TRUE(setup::invariants::check(db()).isEmpty());
}

}  // namespace
