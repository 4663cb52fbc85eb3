/*
 * Chooses a reader for a sheet file by its first bytes, not its name. After checking that the path
 * is an existing, non-empty file, it hands ZIP archives to XlsxReader and compound documents to
 * XlsReader. Only when neither signature matches does it use the suffix to pick delimited text.
 */
#include "exchange/SheetReader.h"

#include <QFile>
#include <QFileInfo>

#include "exchange/DelimitedTextReader.h"
#include "exchange/XlsReader.h"
#include "exchange/XlsxReader.h"

namespace zelta::exchange {

SheetReadResult SheetReader::read(const QString& path, const ReadProgress& progress) {
    const QFileInfo info(path);
    if (!info.exists())
        return SheetReadResult::failure(QStringLiteral("%1 does not exist").arg(path));
    if (!info.isFile())
        return SheetReadResult::failure(QStringLiteral("%1 is not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SheetReadResult::failure(file.errorString());
    // Eight bytes cover the longest signature compared below; the file is closed before the chosen
    // reader reopens it by path.
    const QByteArray head = file.read(8);
    file.close();
    if (head.isEmpty()) return SheetReadResult::failure(QStringLiteral("%1 is empty").arg(path));

    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        return XlsxReader::read(path, progress);
    }
    // Compound documents: Excel 97-2003 workbooks, and also encrypted .xlsx files, which
    // the .xls reader refuses since they hold no workbook stream.
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return XlsReader::read(path, progress);

    const QString suffix = info.suffix().toLower();
    // Text files carry no signature, so only here does the suffix decide.
    if (suffix == u"txt" || suffix == u"csv" || suffix == u"tsv") {
        return DelimitedTextReader::read(path);
    }
    return SheetReadResult::failure(QStringLiteral("%1 is not a spreadsheet").arg(path));
}

QString SheetReader::fileDialogFilter() {
    return QStringLiteral("Excel 文件 (*.xlsx *.xls);;文本文件 (*.txt *.csv);;所有文件 (*)");
}

}  // namespace zelta::exchange
