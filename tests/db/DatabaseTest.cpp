/*
 * Runs the db layer against a throwaway TestDatabase holding either the bare schema or the shipped
 * data. Each test inserts rows and reads them back through bound parameters, so it checks what the
 * engine stores as well as what the row accessors return. The tests cover awkward text, rollback,
 * column defaults, the -1 yes/no convention, dates without time, case-blind unique keys, escaped
 * LIKE search, exact money, opening and creating SQLite files, the schema version, dictionary
 * names, password hashes and cleanup after killed builds. The file-opening test skips itself on
 * Postgres.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
#include "db/Transaction.h"

using namespace zelta;
using zelta::test::TestDatabase;

TEST(Database, TextWithQuotesSemicolonAndChineseRoundTrips) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    // Every character here would break or change the statement if pasted into the SQL text. An
    // identical read-back and a table that still exists show the value travelled only as a bound
    // parameter.
    const QString tricky = QStringLiteral("O'Brien'; drop table Employee; -- 张三 \"引号\" %_\\");
    const qint64 id = db.insertReturning(QStringLiteral("insert into Employee(E_Num,E_Name) values (?,?)"),
                                         {QStringLiteral("X1"), tricky}, QStringLiteral("E_ID"));
    const auto row = db.selectOne(QStringLiteral("select E_Name from Employee where E_ID=?"), {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QStringLiteral("e_name")), tricky);  // any letter case
    EXPECT_TRUE(db.tableExists(QStringLiteral("Employee")));
}

TEST(Database, FailedSecondStatementLeavesNoRowOfTheFirst) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    // The first insert succeeds and the second fails, so a zero count afterwards proves the first
    // insert was rolled back. The message must keep the given prefix and add the engine's own text
    // after it. inTransaction() must be false, so nothing is left open.
    const auto outcome = db::tryInTransaction(db, QStringLiteral("保存失败："), [&] {
        db.exec(QStringLiteral("insert into PayLevel(PL_Name) values (?)"), {QStringLiteral("一级")});
        db.exec(QStringLiteral("insert into NoSuchTable(x) values (1)"));
    });
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("保存失败：")));
    EXPECT_GT(outcome.message.size(), QStringLiteral("保存失败：").size()) << "engine text appended";
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from PayLevel")).toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
    // The connection is usable afterwards.
    db.exec(QStringLiteral("insert into PayLevel(PL_Name) values (?)"), {QStringLiteral("二级")});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from PayLevel")).toInt(), 1);
}

TEST(Database, DefaultsTheOperationsRelyOn) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    // Only the key is given, so every other value read below comes from a column default.
    db.exec(QStringLiteral("insert into EmpSys(E_ID) values (7)"));
    const auto es = db.selectOne(QStringLiteral("select * from EmpSys where E_ID=7"));
    // The bound is <=, so eleven columns are checked, ES_0 through ES_10.
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(es->integer(QStringLiteral("ES_%1").arg(k)), 0) << k;

    db.exec(QStringLiteral("insert into UserTable(E_ID,U_Name) values (7,'u7')"));
    const auto u = db.selectOne(QStringLiteral("select * from UserTable where E_ID=7"));
    EXPECT_EQ(u->integer(QStringLiteral("UR_DBRight")), 1);
    EXPECT_EQ(u->text(QStringLiteral("UR_DBRightName")), QStringLiteral("个人"));
    // A new user starts with no stored password. The Passwords test below shows that an empty
    // stored password verifies nothing.
    EXPECT_TRUE(u->isNull(QStringLiteral("U_Pwd")));

    const qint64 eo = db.insertReturning(
        QStringLiteral("insert into ExamObject(EIF_ID,EO_Class,EO_Accept) values (1,1,7)"), {}, QStringLiteral("EO_ID"));
    const auto o = db.selectOne(QStringLiteral("select * from ExamObject where EO_ID=?"), {eo});
    EXPECT_EQ(o->number(QStringLiteral("EO_Sum")), 0.0);
    // Only non-null is required here, not any particular value.
    EXPECT_FALSE(o->isNull(QStringLiteral("EO_AdminEdit")));
    EXPECT_EQ(o->yesNo(QStringLiteral("EO_EndFlag")), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ExamObject where EO_BeginFlag=0")).toInt(), 1);

    const qint64 ai = db.insertReturning(QStringLiteral("insert into ExamAccItems(EAI_Name,EAT_ID) values ('x',1)"),
                                         {}, QStringLiteral("EAI_ID"));
    const auto item = db.selectOne(QStringLiteral("select * from ExamAccItems where EAI_ID=?"), {ai});
    EXPECT_EQ(item->integer(QStringLiteral("EAI_Type")), 0);
    EXPECT_EQ(item->money(QStringLiteral("EAI_Initialize")).cents(), 0);
}

TEST(Database, YesNoWrittenAsMinusOneAndReadAsNonZero) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    // A bool bound as a value lands as -1, so "=-1" finds it on both engines.
    db.exec(QStringLiteral("insert into ExamObject(EIF_ID,EO_EndFlag) values (1,?)"), {true});
    db.exec(QStringLiteral("insert into ExamObject(EIF_ID,EO_EndFlag) values (1,?)"), {false});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ExamObject where EO_EndFlag=-1")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ExamObject where EO_EndFlag=0")).toInt(), 1);
    // A stray 1 written by someone else still reads as true.
    db.exec(QStringLiteral("update ExamObject set EO_EndFlag=1 where EO_EndFlag=-1"));
    const auto r = db.select(QStringLiteral("select EO_EndFlag from ExamObject order by EO_ID"));
    EXPECT_TRUE(r.at(0).flag(QStringLiteral("EO_EndFlag")));
    EXPECT_EQ(r.at(0).yesNo(QStringLiteral("EO_EndFlag")), -1);
    EXPECT_FALSE(r.at(1).flag(QStringLiteral("EO_EndFlag")));
}

TEST(Database, DatesStoredWithoutTimeCompareWithQuotedDates) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    // A date-time in the evening is stored with its time dropped: the read-back gives only the
    // date text. Because of that it equals the quoted date in the filter.
    db.exec(QStringLiteral("insert into Employee(E_Num,E_Name,EP_EndTime) values ('A','甲',?)"),
            {QDateTime(QDate(2026, 3, 31), QTime(18, 30))});
    db.exec(QStringLiteral("insert into Employee(E_Num,E_Name,EP_EndTime) values ('B','乙',?)"), {QDate(2026, 4, 1)});
    // An invalid QDate is stored as NULL. Under SQL rules the <= comparison is not true for NULL,
    // so C never matches, and B, dated the next day, is excluded too.
    db.exec(QStringLiteral("insert into Employee(E_Num,E_Name,EP_EndTime) values ('C','丙',?)"), {QDate()});
    const auto rows = db.select(QStringLiteral("select E_Num from Employee where EP_EndTime<=? order by E_Num"),
                                {QStringLiteral("2026-03-31")});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(QStringLiteral("E_Num")), QStringLiteral("A"));
    const auto a = db.selectOne(QStringLiteral("select EP_EndTime from Employee where E_Num='A'"));
    EXPECT_EQ(a->text(QStringLiteral("EP_EndTime")), QStringLiteral("2026-03-31"));
    EXPECT_EQ(a->date(QStringLiteral("EP_EndTime")), QDate(2026, 3, 31));
    const auto c = db.selectOne(QStringLiteral("select EP_EndTime from Employee where E_Num='C'"));
    EXPECT_TRUE(c->isNull(QStringLiteral("EP_EndTime")));
}

TEST(Database, LoginsAndStaffNumbersCaseBlindAndUnique) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    db.exec(QStringLiteral("insert into Employee(E_Num,E_Name) values ('Ab01','甲')"));
    // The unique key ignores letter case, so a number differing only in case is rejected with
    // DbError. The same holds for login names just below.
    EXPECT_THROW(db.exec(QStringLiteral("insert into Employee(E_Num,E_Name) values ('aB01','乙')")), db::DbError);
    db.exec(QStringLiteral("insert into UserTable(E_ID,U_Name) values (1,'Ab01')"));
    EXPECT_THROW(db.exec(QStringLiteral("insert into UserTable(E_ID,U_Name) values (2,'AB01')")), db::DbError);
    // lower() on both sides finds the login whatever case is typed.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from UserTable where lower(U_Name)=lower(?)"),
                        {QStringLiteral("aB01")}).toInt(), 1);
}

TEST(Database, LikeSearchEscapesWildcardsAndIgnoresCase) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    for (const char* n : {"Zhang_San", "ZhangXSan", "100%达标", "100分"})
        db.exec(QStringLiteral("insert into Employee(E_Num,E_Name) values (?,?)"), {QString::fromUtf8(n), QString::fromUtf8(n)});
    struct Case { const char* find; std::vector<const char*> expect; };
    const Case cases[] = {
        {"g_s", {"Zhang_San"}},          // "_" is a letter here, not "any character"
        {"G_S", {"Zhang_San"}},          // letter case ignored
        {"100%", {"100%达标"}},
        {"zhang", {"Zhang_San", "ZhangXSan"}},
    };
    for (const Case& c : cases) {
        // likeContains supplies only the clause for the column, and the search word goes in as a
        // bound parameter after likeContainsPattern has escaped it. That is why "g_s" misses
        // ZhangXSan and "100%" misses "100分", which would both match if '_' and '%' stayed
        // wildcards.
        const auto rows = db.select(QStringLiteral("select E_Name from Employee where ") +
                                        db::likeContains(QStringLiteral("E_Name")) + QStringLiteral(" order by E_Name"),
                                    {db::likeContainsPattern(QString::fromUtf8(c.find))});
        std::vector<std::string> got;
        for (const auto& r : rows) got.push_back(r.text(QStringLiteral("E_Name")).toStdString());
        std::vector<std::string> want(c.expect.begin(), c.expect.end());
        std::sort(got.begin(), got.end());  // collations differ between engines
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.find;
    }
}

TEST(Database, MoneySumsExactToTheCent) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    auto ins = db.prepare(QStringLiteral("insert into ExamEmpPayData(EPN_ID,EEPD_Pay) values (1,?)"));
    // Ten rows of 10 cents plus 123456789 cents make 123456889 cents, which formats as 1234568.89.
    // Any floating-point drift in the sum would show in the last digit.
    for (int i = 0; i < 10; ++i) ins.execute({QVariant::fromValue(db::Money::fromCents(10))});
    ins.execute({QVariant::fromValue(db::Money::fromCents(123456789))});
    const auto sum = db.selectOne(QStringLiteral("select sum(EEPD_Pay) as s from ExamEmpPayData"));
    EXPECT_EQ(sum->money(QStringLiteral("s")).cents(), 123456789 + 100);
    EXPECT_EQ(sum->money(QStringLiteral("s")).toString(), QStringLiteral("1234568.89"));
}

TEST(Money, ParseAndFormat) {
    struct Case { const char* text; bool ok; qint64 cents; };
    // Grouping commas are skipped ("1,234.56" gives 123456 cents), fractions finer than a cent
    // round ("0.005" gives 1), and a bare ".5" gives 50. Letters, empty text and a second point
    // are refused.
    const Case cases[] = {{"12", true, 1200},       {"12.5", true, 1250},   {"1,234.56", true, 123456},
                          {"-0.01", true, -1},      {"0.005", true, 1},     {".5", true, 50},
                          {"abc", false, 0},        {"", false, 0},         {"1.2.3", false, 0}};
    for (const Case& c : cases) {
        db::Money m;
        EXPECT_EQ(db::Money::parse(QString::fromUtf8(c.text), &m), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m.cents(), c.cents) << c.text;
        }
    }
    // A value smaller than one unit keeps its minus sign and a leading zero.
    EXPECT_EQ(db::Money::fromCents(-5).toString(), QStringLiteral("-0.05"));
}

TEST(Database, OpenRefusesMissingForeignAndWrongPassword) {
    TestDatabase t(TestDatabase::Shipped);
    if (t.isPostgres()) GTEST_SKIP() << "file checks";
    // The fixture's own connection is closed before the file is opened again directly.
    t.close();
    EXPECT_NO_THROW(db::Database::openSqlite(t.sqlitePath(), TestDatabase::password()));
    EXPECT_THROW(db::Database::openSqlite(t.sqlitePath(), QStringLiteral("wrong")), db::DbError);
    EXPECT_THROW(db::Database::openSqlite(t.tempDir() + QStringLiteral("/missing.MDB"), TestDatabase::password()),
                 db::DbError);
    // A missing file must raise DbError and must also not be left behind as a new empty file.
    EXPECT_FALSE(QFile::exists(t.tempDir() + QStringLiteral("/missing.MDB"))) << "opening must not create";
    const QString junk = t.tempDir() + QStringLiteral("/junk.MDB");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a database. Opening must fail with some message rather than open
    // an empty store.
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        db::Database::openSqlite(junk, TestDatabase::password());
        FAIL() << "a file that is not a database opened";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    // The file already exists, so creating at the same path must throw instead of replacing it.
    EXPECT_THROW(db::Database::createSqlite(t.sqlitePath(), TestDatabase::password()), db::DbError)
        << "create never overwrites";
}

TEST(Schema, VersionRecordedAndNewerDatabaseRefused) {
    TestDatabase t(TestDatabase::Schema);
    auto& db = t.db();
    EXPECT_EQ(db::schema::version(db), db::schema::kCurrentVersion);
    EXPECT_NO_THROW(db::schema::upgrade(db));
    // Recording 99, taken as a version newer than the program knows, makes upgrade refuse the
    // database.
    db.exec(QStringLiteral("update ZeltaMeta set MetaValue='99' where MetaKey='SchemaVersion'"));
    EXPECT_THROW(db::schema::upgrade(db), db::DbError);
}

TEST(Schema, DictionaryNamesCheckedAndQuotedPerEngine) {
    EXPECT_TRUE(db::schema::isDictionaryTable(QStringLiteral("E_Nation")));
    EXPECT_FALSE(db::schema::isDictionaryTable(QStringLiteral("UserTable")));
    // Only listed names pass this check, so a name carrying extra SQL is refused before it can be
    // pasted into a statement.
    EXPECT_FALSE(db::schema::isDictionaryTable(QStringLiteral("E_Nation; drop table Employee")));
    TestDatabase t(TestDatabase::Shipped);
    const db::Dialect d(t.db().engine());
    // The name is put into the text through the engine's quoteIdentifier. The first entry by DD_ID
    // must be the one expected in the shipped data.
    const auto rows = t.db().select(QStringLiteral("select Text from %1 order by DD_ID").arg(d.quoteIdentifier(QStringLiteral("E_Nation"))));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().text(QStringLiteral("Text")), QStringLiteral("汉族"));
}

TEST(Passwords, HashVerifyAndEmptyMeansNone) {
    const QString h = db::hashPassword(QStringLiteral("秘密pw"));
    // The stored form is an Argon2id encoded string, and verification is case-sensitive.
    EXPECT_TRUE(h.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(db::verifyPassword(h, QStringLiteral("秘密pw")));
    EXPECT_FALSE(db::verifyPassword(h, QStringLiteral("秘密PW")));
    EXPECT_FALSE(db::verifyPassword(h, QString()));
    // No stored password matches nothing, not even an empty entry.
    EXPECT_FALSE(db::verifyPassword(QString(), QString()));
    EXPECT_FALSE(db::verifyPassword(QString(), QStringLiteral("x")));
    EXPECT_TRUE(db::hashPassword(QString()).isEmpty());
    // Blank-only input counts as empty, which fits the trimming rule tested next.
    EXPECT_TRUE(db::hashPassword(QStringLiteral("   ")).isEmpty());
}

// One rule wherever a password is typed: blanks around it are not part of it, whether it was
// stored by the admin tool, the password window or a reset.
TEST(Passwords, BlanksAroundAPasswordAreNeverPartOfIt) {
    // The three stored forms are a padded plain hash, an unpadded one and a one-time hash with
    // trailing blanks. Each must accept the password typed with surrounding blanks or a tab, and
    // reject it with a blank inside.
    for (const QString& stored : {db::hashPassword(QStringLiteral(" pw1 ")), db::hashPassword(QStringLiteral("pw1")),
                                  db::hashOneTimePassword(QStringLiteral("pw1  "))}) {
        for (const char* typed : {"pw1", " pw1 ", "\tpw1"})
            EXPECT_TRUE(db::verifyPassword(stored, QString::fromLatin1(typed)))
                << typed;
        EXPECT_FALSE(db::verifyPassword(stored, QStringLiteral("p w1")));
    }
    // Only a one-time hash asks for a change at the next login.
    EXPECT_TRUE(db::mustChangePassword(db::hashOneTimePassword(QStringLiteral("x"))));
    EXPECT_FALSE(db::mustChangePassword(db::hashPassword(QStringLiteral("x"))));
    const QString generated = db::generatePassword();
    EXPECT_EQ(generated.size(), 10);
    // Two generated passwords must differ, and each has ten characters.
    EXPECT_NE(generated, db::generatePassword());
}

TEST(Database, ABuildClearsAwayTheLeftoversOfKilledBuilds) {
    // Killed builds leave hidden files named after their process beside the target. Those of
    // processes that are gone go at the next build; those of a build still running stay.
    QTemporaryDir dir;
    // The child exits at once, and waitpid reaps it, so its pid names a process that is known to
    // be finished.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const QString alive = QString::number(getppid());  // the process that started this test
    const QString dead = QString::number(gone);
    const QStringList leftovers{
        QStringLiteral(".demo.db.building-") + dead,
        QStringLiteral(".demo.db.building-") + dead + QStringLiteral("-journal"),
        QStringLiteral(".other.db.building-") + dead,
    };
    // These stay: files of the running parent, a name without the leading dot, and one whose
    // suffix after "building-" is not only digits.
    const QStringList kept{
        QStringLiteral(".demo.db.building-") + alive,
        QStringLiteral(".demo.db.building-") + alive + QStringLiteral("-journal"),
        QStringLiteral("demo.db.building-") + dead,        // not hidden: not ours
        QStringLiteral(".notes.building-x") + dead,        // not a process number
    };
    for (const QString& name : leftovers + kept) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    // The callback fills the new file with the schema. The leftovers are cleared in the same
    // directory as the target, including those of another target (".other.db").
    db::Database::buildSqliteFile(dir.filePath(QStringLiteral("new.db")), TestDatabase::password(),
                                  [](db::Database& d) { db::schema::create(d); });
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("new.db"))));
}
