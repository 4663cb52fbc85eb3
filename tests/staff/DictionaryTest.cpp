/*
 * Tests the data-dictionary and custom-caption functions of org, each test on a fresh
 * TestDatabase. The first test walks every shipped dictionary, then takes one E_BloodType value
 * through add, rename and delete, and empties E_HealthState. The second plants DDMagTable rows
 * whose TableCode is not a dictionary table and checks that every dictionary call refuses them
 * without touching UserTable or Employee. The third round-trips the custom captions through
 * SelfInfo, including when that table has lost its row, and checks the numbered default captions.
 */
#include <gtest/gtest.h>

#include "StaffFixture.h"
#include "db/Schema.h"
#include "org/CustomFields.h"
#include "org/DataDictionary.h"

using namespace zelta;
using test::TestDatabase;

TEST(DataDictionary, EveryShippedDictionaryIsListedAndReadInOrder) {
    TestDatabase t;
    auto& db = t.db();
    const auto list = org::listDictionaries(db);
    // listDictionaries must give exactly one entry per table the schema declares as a dictionary,
    // so a count mismatch stops the test before the per-entry checks run.
    ASSERT_EQ(list.size(), db::schema::dictionaryTables().size());
    for (const auto& d : list) {
        EXPECT_TRUE(d.usable) << d.tableCode.toStdString();
        // Each shipped dictionary is expected to come seeded: a usable dictionary with no values
        // fails here as well.
        EXPECT_FALSE(org::DictionaryValues(db, d.tableCode).isEmpty()) << d.tableCode.toStdString();
    }
    // Values come in the order they were entered; a new one is offered next time, and
    // deleting a value leaves the employees holding it alone.
    QStringList blood = org::DictionaryValues(db, QStringLiteral("E_BloodType"));
    EXPECT_EQ(blood.first(), QStringLiteral("A型"));
    // addDictionaryEntry writes the new row's id here; the update and delete below address the
    // entry by it.
    qint64 id = 0;
    ASSERT_TRUE(
        org::addDictionaryEntry(db, QStringLiteral("E_BloodType"), QStringLiteral("Rh阴性"), &id));
    blood << QStringLiteral("Rh阴性");
    // The code is given in lower case here, so the table code lookup is expected to ignore letter
    // case, and the new value comes last in the list.
    EXPECT_EQ(org::DictionaryValues(db, QStringLiteral("e_bloodtype")), blood);
    ASSERT_TRUE(org::updateDictionaryEntry(db, QStringLiteral("E_BloodType"), id,
                                           QStringLiteral("RH阴性")));
    EXPECT_EQ(org::DictionaryValues(db, QStringLiteral("E_BloodType")).last(),
              QStringLiteral("RH阴性"));
    // The admin, the only employee here, is given the value before it is deleted, so the check
    // below shows that deleting an entry does not reach into Employee.
    db.exec(QStringLiteral("update Employee set E_BloodType='RH阴性'"));
    ASSERT_TRUE(org::deleteDictionaryEntry(db, QStringLiteral("E_BloodType"), id));
    EXPECT_FALSE(org::DictionaryValues(db, QStringLiteral("E_BloodType"))
                     .contains(QStringLiteral("RH阴性")));
    EXPECT_EQ(
        db.scalar(QStringLiteral("select E_BloodType from Employee where E_ID=?"), {t.adminId()})
            .toString(),
        QStringLiteral("RH阴性"));

    // An emptied dictionary gives an empty list.
    for (const auto& e : org::readDictionary(db, QStringLiteral("E_HealthState")).entries)
        ASSERT_TRUE(org::deleteDictionaryEntry(db, QStringLiteral("E_HealthState"), e.id));
    // Every entry read back was deleted one by one, so DictionaryValues must give an empty list
    // rather than fail.
    EXPECT_TRUE(org::DictionaryValues(db, QStringLiteral("E_HealthState")).isEmpty());
}

TEST(DataDictionary, ARowNamingATableOutsideTheDictionariesIsRefused) {
    TestDatabase t;
    auto& db = t.db();
    // Two codes name real tables that are not dictionaries, two add statement text after a
    // dictionary code, and one is empty; each becomes its own DDMagTable row.
    const QStringList hostile = {
        QStringLiteral("UserTable"),
        QStringLiteral("Employee"),
        QStringLiteral("E_Nation; delete from UserTable"),
        QStringLiteral("E_Nation\" ; delete from UserTable; --"),
        QStringLiteral(""),
    };
    db::Statement add =
        db.prepare(QStringLiteral("insert into DDMagTable(TableName,TableCode) values (?,?)"));
    // All planted rows share the name 坏字典, which is how the loop below picks them out of
    // listDictionaries.
    for (const QString& code : hostile) add.execute({QStringLiteral("坏字典"), code});

    // Snapshot of UserTable taken before any dictionary call, compared row by row at the end.
    const auto usersBefore =
        db.select(QStringLiteral("select E_ID,U_Name,U_Pwd from UserTable order by E_ID"));
    int refused = 0;
    for (const auto& d : org::listDictionaries(db)) {
        if (d.tableName != QStringLiteral("坏字典")) continue;
        ++refused;
        SCOPED_TRACE(d.tableCode.toStdString());
        EXPECT_FALSE(d.usable);
        // readDictionary reports the refusal through its outcome and message and hands back no
        // entries.
        const auto read = org::readDictionary(db, d.tableCode);
        EXPECT_FALSE(read.outcome);
        EXPECT_EQ(read.outcome.message, org::notADictionaryMessage(d.tableCode));
        EXPECT_TRUE(read.entries.empty());
        EXPECT_TRUE(org::DictionaryValues(db, d.tableCode).isEmpty());
        EXPECT_FALSE(org::addDictionaryEntry(db, d.tableCode, QStringLiteral("x")));
        EXPECT_FALSE(org::updateDictionaryEntry(db, d.tableCode, t.adminId(), QStringLiteral("x")));
        EXPECT_FALSE(org::deleteDictionaryEntry(db, d.tableCode, t.adminId()));
    }
    // Every planted row must have shown up in listDictionaries, so none of them was dropped from
    // the list unseen.
    EXPECT_EQ(refused, hostile.size());
    const auto usersAfter =
        db.select(QStringLiteral("select E_ID,U_Name,U_Pwd from UserTable order by E_ID"));
    ASSERT_EQ(usersAfter.size(), usersBefore.size());
    for (size_t i = 0; i < usersAfter.size(); ++i)
        EXPECT_EQ(usersAfter[i].text(QStringLiteral("U_Name")),
                  usersBefore[i].text(QStringLiteral("U_Name")));
    // Employee still holds its single row, so no call deleted from it.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Employee")).toInt(), 1);
}

TEST(CustomFields, CaptionsRoundTripAndAnEmptyTableGetsItsRow) {
    TestDatabase t;
    auto& db = t.db();
    org::CustomCaptions c = org::readCustomCaptions(db);
    EXPECT_EQ(c[0], QStringLiteral("自定义1"));
    c[0] = QStringLiteral("工号牌");
    c[15] = QStringLiteral("奖惩记录");
    ASSERT_TRUE(org::saveCustomCaptions(db, c));
    EXPECT_EQ(org::readCustomCaptions(db), c);
    // Saving updates the one SelfInfo row instead of adding a second.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from SelfInfo")).toInt(), 1);

    db.exec(QStringLiteral("delete from SelfInfo"));
    // With no SelfInfo row, the captions read as a default-constructed CustomCaptions rather than
    // the seeded texts.
    EXPECT_EQ(org::readCustomCaptions(db), org::CustomCaptions{});
    // Saving with the row gone inserts it again, and the captions read back as saved.
    ASSERT_TRUE(org::saveCustomCaptions(db, c));
    EXPECT_EQ(org::readCustomCaptions(db), c);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from SelfInfo")).toInt(), 1);

    // defaultCustomCaption numbers from 1 and the numbering runs through the kinds in turn: 1 is
    // the first text caption, 14 the fourth date caption, 16 the second remark caption.
    EXPECT_EQ(org::defaultCustomCaption(1), QStringLiteral("自定义字符1"));
    EXPECT_EQ(org::defaultCustomCaption(14), QStringLiteral("自定义日期4"));
    EXPECT_EQ(org::defaultCustomCaption(16), QStringLiteral("自定义备注2"));
}
