#pragma once

// Writers of small workbooks, byte for byte, for the reader tests and the fuzz run: an
// Excel 97-2003 workbook (records in a compound file) with exactly the records a case needs,
// and an .xlsx zip from its parts' XML. No spreadsheet program is needed to make them.

#include <zip.h>
#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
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
        return formulaResult(r, c, kTextResult, record(0x0207, unicodeString(text)));
    }
    // A formula with the 8 bytes of its saved result as given, and the records after it.
    XlsSheet& formulaResult(int r, int c, const QByteArray& result, const QByteArray& after) {
        cells += record(0x0006, cellHead(r, c, 0) + result + formulaTail()) + after;
        return *this;
    }
    // The saved result of a formula whose value is text (in a STRING record).
    inline static const QByteArray kTextResult = QByteArray::fromHex("000000000000FFFF");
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
    int sharedStringTables = 1;          // a crafted file may bring the table several times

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
        if (!strings.isEmpty()) globals += sharedStringRecords().repeated(sharedStringTables);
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

    // A compound file of 512-byte sectors holding one stream "Workbook". Past 109 sectors of
    // allocation table (about 7 MB) their numbers go on in a chain of list sectors.
    static QByteArray compoundFile(const QByteArray& workbook) {
        const quint32 n = static_cast<quint32>((workbook.size() + 511) / 512);
        quint32 k = 1;  // allocation table sectors
        quint32 d = 0;  // sectors listing allocation table sectors past the first 109
        while (true) {
            d = k > 109 ? (k - 109 + 126) / 127 : 0;
            if (k * 128 >= k + d + 1 + n) break;
            ++k;
        }
        const quint32 dirSector = k + d;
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
        putU32(header, dirSector);  // first directory sector
        putU32(header, 0);
        putU32(header, 4096);
        putU32(header, 0xFFFFFFFE);  // no small-sector table
        putU32(header, 0);
        putU32(header, d > 0 ? k : 0xFFFFFFFE);  // the first list sector, if any
        putU32(header, d);
        for (quint32 i = 0; i < 109; ++i) putU32(header, i < k ? i : 0xFFFFFFFF);

        QByteArray lists;
        for (quint32 s = 0; s < d; ++s) {
            for (quint32 i = 0; i < 127; ++i) {
                const quint32 fatSector = 109 + s * 127 + i;
                putU32(lists, fatSector < k ? fatSector : 0xFFFFFFFF);
            }
            putU32(lists, s + 1 < d ? k + s + 1 : 0xFFFFFFFE);
        }

        QByteArray fat;
        for (quint32 i = 0; i < k; ++i) putU32(fat, 0xFFFFFFFD);
        for (quint32 i = 0; i < d; ++i) putU32(fat, 0xFFFFFFFC);
        putU32(fat, 0xFFFFFFFE);  // the directory
        for (quint32 i = 0; i < n; ++i) putU32(fat, i + 1 < n ? dirSector + 2 + i : 0xFFFFFFFE);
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
        dir += entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, dirSector + 1,
                     static_cast<quint32>(workbook.size()));
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);

        QByteArray body = workbook;
        body.resize(static_cast<qsizetype>(n) * 512, '\0');
        return header + fat + lists + dir + body;
    }
};

// A part made of a head, one unit repeated `count` times and a tail: hundreds of megabytes of
// XML in a file of a few hundred kilobytes. It is packed with deflate without ever being
// whole in memory, and in a moment: a block of the repeated units is packed once, after a
// full flush (so it refers to nothing before it), and the packed block repeated.
struct RepeatedPart {
    QByteArray head;
    QByteArray unit;
    qint64 count = 0;
    QByteArray tail;

    qint64 size() const { return head.size() + unit.size() * count + tail.size(); }
};

namespace detail {

struct RepeatedSource {
    explicit RepeatedSource(const RepeatedPart& part) {
        zip_error_init(&error);
        const qint64 perBlock =
            std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(1, part.unit.size()));
        const qint64 blocks = part.unit.isEmpty() ? 0 : part.count / perBlock;
        const QByteArray block = part.unit.repeated(static_cast<qsizetype>(perBlock));
        const QByteArray rest =
            part.unit.repeated(static_cast<qsizetype>(part.count - blocks * perBlock)) + part.tail;
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        head = pack(z, part.head, Z_FULL_FLUSH);
        packedBlock = pack(z, block, Z_FULL_FLUSH);
        packedRest = pack(z, rest, Z_FINISH);
        deflateEnd(&z);
        repeats = blocks;
        size = part.size();
        uLong c = crc32(0, reinterpret_cast<const Bytef*>(part.head.constData()),
                        static_cast<uInt>(part.head.size()));
        const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.constData()),
                                     static_cast<uInt>(block.size()));
        for (qint64 i = 0; i < blocks; ++i) c = crc32_combine(c, blockCrc, block.size());
        const uLong restCrc = crc32(0, reinterpret_cast<const Bytef*>(rest.constData()),
                                    static_cast<uInt>(rest.size()));
        crc = static_cast<zip_uint32_t>(crc32_combine(c, restCrc, rest.size()));
    }
    ~RepeatedSource() { zip_error_fini(&error); }

    static QByteArray pack(z_stream& z, const QByteArray& in, int flush) {
        QByteArray out;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        z.avail_in = static_cast<uInt>(in.size());
        char buffer[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        return out;
    }

    qint64 packedSize() const {
        return head.size() + packedBlock.size() * repeats + packedRest.size();
    }

    zip_int64_t read(char* out, zip_uint64_t length) {
        const qint64 body = packedBlock.size() * repeats;
        zip_uint64_t done = 0;
        while (done < length && at < packedSize()) {
            const qint64 room = static_cast<qint64>(length - done);
            const char* from;
            qint64 n;
            if (at < head.size()) {
                from = head.constData() + at;
                n = head.size() - at;
            } else if (at < head.size() + body) {
                const qint64 offset = (at - head.size()) % packedBlock.size();
                from = packedBlock.constData() + offset;
                n = packedBlock.size() - offset;
            } else {
                const qint64 offset = at - head.size() - body;
                from = packedRest.constData() + offset;
                n = packedRest.size() - offset;
            }
            n = std::min(n, room);
            std::memcpy(out + done, from, static_cast<size_t>(n));
            done += static_cast<zip_uint64_t>(n);
            at += n;
        }
        return static_cast<zip_int64_t>(done);
    }

    // Offered to libzip as data already packed with deflate, with its size and checksum, so
    // that libzip copies it as it is.
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto* self = static_cast<RepeatedSource*>(state);
        switch (command) {
            case ZIP_SOURCE_OPEN:
                self->at = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return self->read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = static_cast<zip_uint64_t>(self->size);
                st->comp_size = static_cast<zip_uint64_t>(self->packedSize());
                st->comp_method = ZIP_CM_DEFLATE;
                st->crc = self->crc;
                st->valid |=
                    ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&self->error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    QByteArray head;         // packed, as every member below
    QByteArray packedBlock;  // repeated `repeats` times
    QByteArray packedRest;
    qint64 repeats = 0;
    qint64 size = 0;  // unpacked
    zip_uint32_t crc = 0;
    qint64 at = 0;
    zip_error_t error;
};

}  // namespace detail

// An .xlsx of one sheet from the XML of its parts, written with libzip (deflate); the
// `repeated` parts are produced as they are packed.
inline bool writeXlsxParts(const QString& path, const QList<QPair<QString, QByteArray>>& parts,
                           const QList<QPair<QString, RepeatedPart>>& repeated = {}) {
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
    std::vector<std::unique_ptr<detail::RepeatedSource>> sources;
    for (const auto& part : repeated) {
        sources.push_back(std::make_unique<detail::RepeatedSource>(part.second));
        zip_source_t* src =
            zip_source_function(z, &detail::RepeatedSource::callback, sources.back().get());
        if (!src || zip_file_add(z, part.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0) {
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

inline const QByteArray kSheetPart = "xl/worksheets/sheet1.xml";
inline const QByteArray kSharedStringsPart = "xl/sharedStrings.xml";

// The parts of a one-sheet workbook: its <sheetData> content and, when given, the shared
// strings' <si> items.
inline QList<QPair<QString, QByteArray>> xlsxParts(const QByteArray& sheetData,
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
        {QString::fromLatin1(kSheetPart),
         "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedItems.isEmpty()) {
        parts.append(
            {QString::fromLatin1(kSharedStringsPart), "<sst " + ns + ">" + sharedItems + "</sst>"});
    }
    return parts;
}

inline bool writeXlsx(const QString& path, const QByteArray& sheetData,
                      const QByteArray& sharedItems = {}) {
    return writeXlsxParts(path, xlsxParts(sheetData, sharedItems));
}

}  // namespace zelta::exchange::test
