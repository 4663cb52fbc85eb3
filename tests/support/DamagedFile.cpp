#include "DamagedFile.h"

#include <QFile>

namespace zelta::test {

bool damageLastPage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    // The page size is the big-endian 16-bit number at offset 16 of the header.
    const QByteArray header = f.read(100);
    if (header.size() < 100) return false;
    int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageSize == 1) pageSize = 65536;
    const qint64 pages = f.size() / pageSize;
    if (pages < 3) return false;
    if (!f.seek((pages - 1) * pageSize)) return false;
    return f.write(QByteArray(64, char(0xA5))) == 64;
}

}  // namespace zelta::test
