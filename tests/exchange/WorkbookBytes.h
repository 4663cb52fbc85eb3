#pragma once

// Writers of small workbooks, byte for byte, for the reader tests and the fuzz run: an
// Excel 97-2003 workbook (records in a compound file) with exactly the records a case needs,
// and an .xlsx zip from its parts' XML. No spreadsheet program is needed to make them.

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <vector>

namespace zelta::exchange::test {

inline void putU16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}
inline void putU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}
inline void putDouble(QByteArray& out, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian<quint64>(bits, b);
    out.append(b, 8);
}
inline QByteArray record(quint16 type, const QByteArray& data) {
    QByteArray out;
    putU16(out, type);
    putU16(out, static_cast<quint16>(data.size()));
    return out + data;
}
inline bool isWide(const QString& text) {
    for (QChar ch : text)
        if (ch.unicode() > 0xFF) return true;
    return false;
}
inline void putChars(QByteArray& out, const QString& text, bool wide) {
    for (QChar ch : text) {
        if (wide)
            putU16(out, ch.unicode());
        else
            out.append(static_cast<char>(ch.unicode()));
    }
}
// A string inside one record: 16-bit count, flags, characters.
inline QByteArray unicodeString(const QString& text) {
    QByteArray out;
    putU16(out, static_cast<quint16>(text.size()));
    const bool wide = isWide(text);
    out.append(static_cast<char>(wide ? 1 : 0));
    putChars(out, text, wide);
    return out;
}

// One sheet's cell records, rows and columns counted from 0 as the file counts them.
class XlsSheet {
  public:
    explicit XlsSheet(QString name) : name(std::move(name)) {}
    XlsSheet& number(int r, int c, double v, int xf = 0) {
        QByteArray d = cellHead(r, c, xf);
        putDouble(d, v);
        cells += record(0x0203, d);
        return *this;
    }
    XlsSheet& rk(int r, int c, qint32 integer, int xf = 0) {
        QByteArray d = cellHead(r, c, xf);
        putU32(d, (static_cast<quint32>(integer) << 2) | 0x02);
        cells += record(0x027E, d);
        return *this;
    }
    XlsSheet& mulRk(int r, int c, const std::vector<qint32>& integers, int xf = 0) {
        QByteArray d;
        putU16(d, static_cast<quint16>(r));
        putU16(d, static_cast<quint16>(c));
        for (qint32 v : integers) {
            putU16(d, static_cast<quint16>(xf));
            putU32(d, (static_cast<quint32>(v) << 2) | 0x02);
        }
        putU16(d, static_cast<quint16>(c + integers.size() - 1));
        cells += record(0x00BD, d);
        return *this;
    }
    XlsSheet& shared(int r, int c, quint32 index, int xf = 0) {
        QByteArray d = cellHead(r, c, xf);
        putU32(d, index);
        cells += record(0x00FD, d);
        return *this;
    }
    XlsSheet& label(int r, int c, const QString& text, int xf = 0) {
        cells += record(0x0204, cellHead(r, c, xf) + unicodeString(text));
        return *this;
    }
    XlsSheet& boolErr(int r, int c, quint8 value, bool error) {
        QByteArray d = cellHead(r, c, 0);
        d.append(static_cast<char>(value));
        d.append(static_cast<char>(error ? 1 : 0));
        cells += record(0x0205, d);
        return *this;
    }
    // A formula (its tokens do not matter to a reader of values) with a number result.
    XlsSheet& formulaNumber(int r, int c, double v, int xf = 0) {
        QByteArray d = cellHead(r, c, xf);
        putDouble(d, v);
        cells += record(0x0006, d + formulaTail());
        return *this;
    }
    // A formula whose result is text, given in the STRING record after it.
    XlsSheet& formulaText(int r, int c, const QString& text) {
        QByteArray d = cellHead(r, c, 0);
        d += QByteArray::fromHex("000000000000FFFF");
        cells += record(0x0006, d + formulaTail());
        cells += record(0x0207, unicodeString(text));
        return *this;
    }
    XlsSheet& formulaBool(int r, int c, bool value) {
        QByteArray d = cellHead(r, c, 0);
        d += QByteArray::fromHex("0100") + QByteArray(1, value ? 1 : 0) +
             QByteArray::fromHex("000000FFFF");
        cells += record(0x0006, d + formulaTail());
        return *this;
    }

    QString name;
    QByteArray cells;

  private:
    static QByteArray cellHead(int r, int c, int xf) {
        QByteArray d;
        putU16(d, static_cast<quint16>(r));
        putU16(d, static_cast<quint16>(c));
        putU16(d, static_cast<quint16>(xf));
        return d;
    }
    static QByteArray formulaTail() {
        QByteArray d;
        putU16(d, 0);                        // flags
        putU32(d, 0);                        // cache
        putU16(d, 3);                        // token bytes
        d += QByteArray::fromHex("1E0100");  // the integer 1
        return d;
    }
};

struct XlsBook {
    std::vector<XlsSheet> sheets;
    QStringList strings;  // the shared strings
    int activeSheet = 0;
    bool date1904 = false;
    QList<QPair<int, QString>> formats;  // custom number formats: id, code
    QList<int> xfFormats{0};             // the number format of each XF, from XF 0
    int maxRecordData = 8224;            // where the shared strings are cut into CONTINUE

    QByteArray sharedStringRecords() const {
        // Strings run on into CONTINUE records; characters cut there go on after a fresh
        // flag byte, as Excel writes them.
        std::vector<QByteArray> parts(1);
        putU32(parts[0], static_cast<quint32>(strings.size()));
        putU32(parts[0], static_cast<quint32>(strings.size()));
        for (const QString& s : strings) {
            const bool wide = isWide(s);
            if (parts.back().size() + 3 + (wide ? 2 : 1) > maxRecordData) parts.emplace_back();
            putU16(parts.back(), static_cast<quint16>(s.size()));
            parts.back().append(static_cast<char>(wide ? 1 : 0));
            qsizetype done = 0;
            while (done < s.size()) {
                const qsizetype room = (maxRecordData - parts.back().size()) / (wide ? 2 : 1);
                if (room <= 0) {
                    parts.emplace_back();
                    parts.back().append(static_cast<char>(wide ? 1 : 0));
                    continue;
                }
                const qsizetype take = std::min(room, s.size() - done);
                putChars(parts.back(), s.mid(done, take), wide);
                done += take;
            }
        }
        QByteArray out = record(0x00FC, parts[0]);
        for (size_t i = 1; i < parts.size(); ++i) out += record(0x003C, parts[i]);
        return out;
    }

    // The workbook stream, padded past the size the compound file keeps in small sectors.
    QByteArray stream() const {
        QByteArray bof;
        putU16(bof, 0x0600);
        putU16(bof, 0x0005);
        bof += QByteArray(12, '\0');
        QByteArray globals = record(0x0809, bof);
        QByteArray mode;
        putU16(mode, date1904 ? 1 : 0);
        globals += record(0x0022, mode);
        QByteArray window(18, '\0');
        qToLittleEndian<quint16>(static_cast<quint16>(activeSheet), window.data() + 10);
        globals += record(0x003D, window);
        for (const auto& f : formats) {
            QByteArray d;
            putU16(d, static_cast<quint16>(f.first));
            globals += record(0x041E, d + unicodeString(f.second));
        }
        for (int fmt : xfFormats) {
            QByteArray d(20, '\0');
            qToLittleEndian<quint16>(static_cast<quint16>(fmt), d.data() + 2);
            globals += record(0x00E0, d);
        }
        // Filler keeps the stream out of the small-sector area.
        globals += record(0x00E2, QByteArray(4200, '\0'));
        std::vector<qsizetype> sheetOffsetAt;
        for (const XlsSheet& s : sheets) {
            QByteArray d;
            sheetOffsetAt.push_back(globals.size() + 4);
            putU32(d, 0);
            d.append('\0');  // visible
            d.append('\0');  // worksheet
            d.append(static_cast<char>(s.name.size()));
            d.append('\0');
            d += s.name.toLatin1();
            globals += record(0x0085, d);
        }
        if (!strings.isEmpty()) globals += sharedStringRecords();
        globals += record(0x000A, {});
        QByteArray out = globals;
        QByteArray sheetBof;
        putU16(sheetBof, 0x0600);
        putU16(sheetBof, 0x0010);
        sheetBof += QByteArray(12, '\0');
        for (size_t i = 0; i < sheets.size(); ++i) {
            qToLittleEndian<quint32>(static_cast<quint32>(out.size()),
                                     out.data() + sheetOffsetAt[i]);
            out += record(0x0809, sheetBof) + sheets[i].cells + record(0x000A, {});
        }
        return out;
    }

    QByteArray file() const { return compoundFile(stream()); }

    // A compound file of 512-byte sectors holding one stream "Workbook".
    static QByteArray compoundFile(const QByteArray& workbook) {
        const quint32 n = static_cast<quint32>((workbook.size() + 511) / 512);
        quint32 k = 1;  // allocation table sectors
        while (k * 128 < k + 1 + n) ++k;
        QByteArray header;
        header += QByteArray::fromHex("D0CF11E0A1B11AE1");
        header += QByteArray(16, '\0');
        putU16(header, 0x3E);
        putU16(header, 3);
        putU16(header, 0xFFFE);
        putU16(header, 9);
        putU16(header, 6);
        header += QByteArray(6, '\0');
        putU32(header, 0);  // directory sectors (0 in version 3)
        putU32(header, k);
        putU32(header, k);  // first directory sector
        putU32(header, 0);
        putU32(header, 4096);
        putU32(header, 0xFFFFFFFE);  // no small-sector table
        putU32(header, 0);
        putU32(header, 0xFFFFFFFE);  // no further allocation table list
        putU32(header, 0);
        for (quint32 i = 0; i < 109; ++i) putU32(header, i < k ? i : 0xFFFFFFFF);

        QByteArray fat;
        for (quint32 i = 0; i < k; ++i) putU32(fat, 0xFFFFFFFD);
        putU32(fat, 0xFFFFFFFE);  // the directory
        for (quint32 i = 0; i < n; ++i) putU32(fat, i + 1 < n ? k + 2 + i : 0xFFFFFFFE);
        while (fat.size() < static_cast<qsizetype>(k) * 512) putU32(fat, 0xFFFFFFFF);

        auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start,
                        quint32 size) {
            QByteArray e;
            for (QChar ch : name) putU16(e, ch.unicode());
            putU16(e, 0);
            e.resize(64, '\0');
            putU16(e, static_cast<quint16>(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e.append(static_cast<char>(type));
            e.append('\1');  // black
            putU32(e, 0xFFFFFFFF);
            putU32(e, 0xFFFFFFFF);
            putU32(e, child);
            e += QByteArray(16 + 4 + 16, '\0');
            putU32(e, start);
            putU32(e, size);
            putU32(e, 0);
            return e;
        };
        QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
        dir += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, k + 1,
                     static_cast<quint32>(workbook.size()));
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);

        QByteArray body = workbook;
        body.resize(static_cast<qsizetype>(n) * 512, '\0');
        return header + fat + dir + body;
    }
};

// An .xlsx of one sheet from the XML of its parts (the sheet's <sheetData> content and,
// when given, the shared strings' <si> items), written with libzip.
inline bool writeXlsxParts(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) return false;
    std::vector<QByteArray> keep;
    keep.reserve(parts.size());
    for (const auto& part : parts) {
        keep.push_back(part.second);
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(),
                                              static_cast<zip_uint64_t>(keep.back().size()), 0);
        if (!src || zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline bool writeXlsx(const QString& path, const QByteArray& sheetData,
                      const QByteArray& sharedItems = {}) {
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"r1\" Type=\"" +
             rel +
             "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"), "<workbook " + ns + " xmlns:r=\"" + rel +
                                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                                "r:id=\"s1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"s1\" Type=\"" +
             rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"s2\" Type=\"" +
             rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedItems.isEmpty()) {
        parts.append(
            {QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns + ">" + sharedItems + "</sst>"});
    }
    return writeXlsxParts(path, parts);
}

}  // namespace zelta::exchange::test
