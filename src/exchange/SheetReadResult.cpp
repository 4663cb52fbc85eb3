/*
 * Builds the limit messages from the SheetLimits constants and works out the per-part limits that
 * scale with packed size. It also offers the checks a reader runs: loading a whole file within the
 * size cap, one cell's text length, and a grid's cell and character totals. Each check answers
 * nullopt when within its limit, else a ready failure.
 */
#include "exchange/SheetReadResult.h"

#include <QFile>
#include <algorithm>

namespace zelta::exchange {

QString SheetLimits::tooManyCellsMessage() {
    return QStringLiteral("工作表中有内容的单元格超过%1个，超出了可以读取的上限。").arg(kMaxCells);
}

QString SheetLimits::tooMuchTextMessage() {
    return QStringLiteral("工作表中的文字超过%1个字符，超出了可以读取的上限。").arg(kMaxCharacters);
}

QString SheetLimits::fileTooLargeMessage() {
    return QStringLiteral("文件大于%1 MB，超出了可以读取的上限。")
        .arg(kMaxFileSize / (1024 * 1024));
}

// For example, 1 MB packed gives 100 MB, above the 64 MB floor and under the 512 MB cap, while 100
// KB packed gives 10 MB, raised to 64 MB. A negative size counts as 0.
qint64 SheetLimits::partSizeLimit(qint64 packedBytes) {
    return std::min(kMaxPartSize,
                    std::max(kPartSizeBase, kMaxPackingRatio * std::max<qint64>(0, packedBytes)));
}

QString SheetLimits::partTooLargeMessage(qint64 limit) {
    return QStringLiteral("工作簿中的工作表解压后大于%1 MB，超出了这个文件可以读取的上限。")
        .arg(limit / (1024 * 1024));
}

QString SheetLimits::cellTextTooLongMessage() {
    return QStringLiteral("工作表中有单元格的文字超过%1个字符，超出了单元格可以容纳的上限。")
        .arg(kMaxCellText);
}

QString SheetLimits::xmlRunTooLongMessage() {
    return QStringLiteral("工作簿中有一段文字、空白或标记长于%1字节，超出了可以读取的上限。")
        .arg(kMaxXmlRun);
}

// For example, 500,000 packed bytes allow 3,000,000 elements; from 1,750,000 bytes on, the
// 8,000,000 cap applies.
qint64 SheetLimits::xmlElementLimit(qint64 packedBytes) {
    return std::min(kMaxXmlElements, kXmlElementsBase + kXmlElementsPerPackedByte *
                                                            std::max<qint64>(0, packedBytes));
}

QString SheetLimits::tooManyElementsMessage(qint64 limit) {
    return QStringLiteral("工作簿的一个部件中有超过%1个XML元素，超出了这个文件可以读取的上限。")
        .arg(limit);
}

std::optional<SheetReadResult> cellTextOverLimit(qsizetype length, const QString& where) {
    if (length <= SheetLimits::kMaxCellText) return std::nullopt;
    return SheetReadResult::failure(
        QStringLiteral("%1: more than %2 characters").arg(where).arg(SheetLimits::kMaxCellText),
        SheetLimits::cellTextTooLongMessage());
}

std::optional<SheetReadResult> readWholeFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SheetReadResult::failure(file.errorString());
    // The size is checked on the open file before readAll, so an oversized file is never loaded;
    // `bytes` is then left untouched.
    if (file.size() > SheetLimits::kMaxFileSize) {
        return SheetReadResult::failure(QStringLiteral("file too large"),
                                        SheetLimits::fileTooLargeMessage());
    }
    bytes = file.readAll();
    return std::nullopt;
}

std::optional<SheetReadResult> sheetOverLimits(const SheetGrid& grid) {
    // Unreadable cells are held apart from cells with a value, so both are added to count against
    // the cell limit.
    if (grid.cellCount() + grid.unreadableCount() > SheetLimits::kMaxCells) {
        return SheetReadResult::failure(
            QStringLiteral("more than %1 cells").arg(SheetLimits::kMaxCells),
            SheetLimits::tooManyCellsMessage());
    }
    if (grid.characterCount() > SheetLimits::kMaxCharacters) {
        return SheetReadResult::failure(
            QStringLiteral("more than %1 characters").arg(SheetLimits::kMaxCharacters),
            SheetLimits::tooMuchTextMessage());
    }
    return std::nullopt;
}

}  // namespace zelta::exchange
