/*
 * Checks that parseConnInfo reads key=value connection text the way libpq does: spaces around '=',
 * single-quoted values with backslash escapes, backslash-escaped blanks, and keys in any letter
 * case. It also checks that shown() rebuilds the text without the password pair. Broken text must
 * be refused by the parser and by Database::openPostgres, and neither error may repeat a value
 * from the input.
 */
#include <gtest/gtest.h>

#include "db/ConnInfo.h"
#include "db/Database.h"

using zelta::db::parseConnInfo;

// The [DB] Server text is read as libpq reads it, and no part of a password ever shows.
TEST(ConnInfo, ReadsQuotedValuesAndNeverShowsThePassword) {
    // shown is the input rebuilt as plain key=value pairs with single spaces and the password pair
    // dropped. For example, "host = db  password = 'it\\'s ok' user=z" gives "host=db user=z".
    // "PASSWORD=''" is dropped as well, while 'my db' keeps its quotes.
    struct Case {
        const char* text;
        const char* password;  // as libpq would take it
        const char* shown;
    } cases[] = {
        {"host=db port=5432 dbname=zelta user=z", "", "host=db port=5432 dbname=zelta user=z"},
        {"host=db password='my secret pw' dbname=zelta", "my secret pw", "host=db dbname=zelta"},
        {"host = db  password = 'it\\'s ok' user=z", "it's ok", "host=db user=z"},
        {"password=a\\ b host=db", "a b", "host=db"},
        {"PASSWORD='' dbname='my db'", "", "dbname='my db'"},
        {"host=db password='x y z'", "x y z", "host=db"},
    };
    for (const Case& c : cases) {
        const auto info = parseConnInfo(QString::fromUtf8(c.text));
        // ASSERT ends the whole test at the first case that fails to parse, so later cases are not
        // reported.
        ASSERT_TRUE(info.ok()) << c.text << ": " << info.error.toStdString();
        EXPECT_EQ(info.value(QStringLiteral("password")), QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(info.shown(), QString::fromUtf8(c.shown)) << c.text;
    }
}

TEST(ConnInfo, ABrokenTextIsRefusedWithoutEchoingAnyValue) {
    // The three forms are an unclosed quote, a key without '=' and a value without a key. The
    // first and third carry the word "secret" inside a value, and the error text must not contain
    // it.
    for (const char* text : {"host=db password='unfinished secret", "host=db justakey", "=secretvalue"}) {
        const auto info = parseConnInfo(QString::fromUtf8(text));
        EXPECT_FALSE(info.ok()) << text;
        EXPECT_FALSE(info.error.contains(QStringLiteral("secret"))) << info.error.toStdString();
    }
    // Opening refuses it the same way, before any connection is tried.
    try {
        zelta::db::Database::openPostgres(QStringLiteral("host=127.0.0.1 password='half secret"), QStringLiteral("x"));
        ADD_FAILURE() << "a broken connection text was accepted";
    } catch (const zelta::db::DbError& e) {
        EXPECT_FALSE(e.text().contains(QStringLiteral("secret"))) << e.text().toStdString();
    }
}
