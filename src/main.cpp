// 绩效管理系统: the program entry. Everything about a run lives in RunProgram.
#include <QApplication>

#include "app/ui/Startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelta"));
    QApplication::setApplicationVersion(QStringLiteral("4.0"));
    return zelta::app::RunProgram(app);
}
