#pragma once

#include <QString>

namespace zelta::exchange {

// The texts the exchange commands show.
// A workbook that cannot be created where the user chose: no spreadsheet program is involved,
// so the message says what is wrong with the file.
inline QString cannotWriteFileMessage() {
    return QStringLiteral("文件无法写入:请确定所选文件夹存在并且可以写入，文件没有被其他程序打开！");
}
inline QString exportSystemErrorMessage() {
    return QStringLiteral("系统错误：请获取开发商技术支持！");
}
inline QString openFailedMessage() {
    return QStringLiteral("打开失败！");
}

}  // namespace zelta::exchange
