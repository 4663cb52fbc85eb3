// Window tests: a widget application, offscreen unless a display is asked for.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The splash would hold every start-up test for five seconds.
    if (qEnvironmentVariableIsEmpty("ZELTA_SPLASH_MS")) qputenv("ZELTA_SPLASH_MS", "0");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
