/*
 * Checks the parsers that turn two input-method tools' text output into lists of engine or method
 * ids: an ibus engine listing grouped by language, and a D-Bus reply dump from fcitx. Empty output
 * and error text must give an empty list.
 */
#include <gtest/gtest.h>

#include "app/InputMethods.h"

using namespace zelta::app;

TEST(InputMethods, ReadsTheEnginesIbusLists) {
    const QString out = QStringLiteral(
        "language: 中文\n"
        "  libpinyin - 智能拼音\n"
        "  rime - 中州韵\n"
        "language: 英语\n"
        "  xkb:us::eng - 英语（美国）\n"
        "  rime - 中州韵\n");
    // Language header lines are not engines. rime, listed under both languages, appears once, and
    // the ids keep the order in which they first appear.
    EXPECT_EQ(ParseIbusEngines(out),
              (QStringList{QStringLiteral("libpinyin"), QStringLiteral("rime"),
                           QStringLiteral("xkb:us::eng")}));
    EXPECT_TRUE(ParseIbusEngines(QString()).isEmpty());
    // Text without indented engine lines, such as this connection error, gives no engines.
    EXPECT_TRUE(ParseIbusEngines(QStringLiteral("Can't connect to IBus.\n")).isEmpty());
}

TEST(InputMethods, ReadsTheInputMethodsFcitxReports) {
    const QString out = QStringLiteral(
        "method return time=1700000000.1 sender=:1.5 -> destination=:1.9 serial=42 reply_serial=2\n"
        "   array [\n"
        "      struct {\n"
        "         string \"keyboard-us\"\n"
        "         string \"Keyboard - English (US)\"\n"
        "         string \"\"\n"
        "         string \"input-keyboard\"\n"
        "         string \"En\"\n"
        "         string \"en\"\n"
        "         boolean true\n"
        "      }\n"
        "      struct {\n"
        "         string \"pinyin\"\n"
        "         string \"拼音\"\n"
        "         string \"\"\n"
        "         string \"fcitx-pinyin\"\n"
        "         string \"拼\"\n"
        "         string \"zh_CN\"\n"
        "         boolean true\n"
        "      }\n"
        "   ]\n");
    // Only the first string of each struct, the method's id, is kept. The display name, empty
    // string, icon, labels, boolean and the header line give nothing.
    EXPECT_EQ(ParseFcitxInputMethods(out),
              (QStringList{QStringLiteral("keyboard-us"), QStringLiteral("pinyin")}));
    EXPECT_TRUE(
        ParseFcitxInputMethods(QStringLiteral("Error org.freedesktop.DBus.Error.ServiceUnknown"))
            .isEmpty());
}
