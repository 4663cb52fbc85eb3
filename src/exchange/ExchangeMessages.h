#pragma once

#include <QString>

namespace zelta::exchange {

// The texts the exchange commands show. A written workbook that cannot be created keeps the
// old wording about starting the spreadsheet program, since users and the help pages know it.
inline QString excelStartFailedMessage() {
    return QStringLiteral("启动Excel失败:请确定本机是否安装Office系列软件！");
}
inline QString exportSystemErrorMessage() {
    return QStringLiteral("系统错误：请获取开发商技术支持！");
}
inline QString openFailedMessage() {
    return QStringLiteral("打开失败！");
}

}  // namespace zelta::exchange
