#include "exchange/XlsReader.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include "exchange/CellAddress.h"
#include "exchange/CellValueText.h"

namespace zelta::exchange {

namespace {

// Every length and offset below comes from the file, so each read is checked against what is
// there: a damaged workbook ends in a failure, never outside the buffer.

quint16 u16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 u32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

// ---- The compound file: a small FAT file system inside the .xls ------------------------

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

class CompoundFile {
  public:
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes) {}

    // The stream named `name` (letter case aside), or nullopt with error() saying why.
    std::optional<QByteArray> stream(const QString& name);
    // Whether the directory holds a stream of that name.
    bool hasStream(const QString& name);
    QString error() const { return m_error; }

  private:
    struct Entry {
        QString name;
        int type = 0;  // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    bool load();
    std::nullopt_t fail(const QString& why) {
        m_error = why;
        return std::nullopt;
    }
    // Sector n follows the header, which fills the first sector's place.
    qint64 sectorCount() const { return m_bytes.size() / m_sectorSize - 1; }
    const char* sector(quint32 index) const {
        return m_bytes.constData() + (static_cast<qint64>(index) + 1) * m_sectorSize;
    }
    // The sectors of a chain in `fat`, at most `limit` of them; nullopt for a chain that
    // leaves the table, loops or runs on past the limit.
    std::optional<std::vector<quint32>> chain(const std::vector<quint32>& fat, quint32 start,
                                              qint64 limit) const;
    std::optional<QByteArray> readChain(quint32 start, quint64 size);
    std::optional<QByteArray> readMiniChain(quint32 start, quint64 size);
    std::optional<Entry> find(const QString& name);

    static constexpr int kHeader = 512;
    const QByteArray& m_bytes;
    QString m_error;
    bool m_loaded = false;
    bool m_loadFailed = false;
    int m_sectorSize = 512;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
    quint32 m_miniCutoff = 4096;
};

std::optional<std::vector<quint32>> CompoundFile::chain(const std::vector<quint32>& fat,
                                                        quint32 start, qint64 limit) const {
    std::vector<quint32> sectors;
    std::vector<bool> seen(fat.size(), false);
    quint32 at = start;
    while (at != kEndOfChain) {
        if (at >= fat.size() || seen[at] || static_cast<qint64>(sectors.size()) >= limit)
            return std::nullopt;
        seen[at] = true;
        sectors.push_back(at);
        at = fat[at];
    }
    return sectors;
}

bool CompoundFile::load() {
    if (m_loaded) return !m_loadFailed;
    m_loaded = true;
    m_loadFailed = true;
    if (m_bytes.size() < 2 * kHeader) return (fail(QStringLiteral("file too short")), false);
    const char* h = m_bytes.constData();
    if (std::memcmp(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        return (fail(QStringLiteral("not a compound file")), false);
    const quint16 shift = u16(h + 0x1E);
    if (shift != 9 && shift != 12) return (fail(QStringLiteral("bad sector size")), false);
    m_sectorSize = 1 << shift;
    if (m_bytes.size() < 2 * m_sectorSize) return (fail(QStringLiteral("file too short")), false);
    if (u16(h + 0x20) != 6) return (fail(QStringLiteral("bad mini sector size")), false);
    m_miniCutoff = u32(h + 0x38);
    const qint64 sectors = sectorCount();
    // The sector numbers of the allocation table: 109 in the header, the rest in a chain of
    // further sectors, each ending in the number of the next.
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(h + 0x2C);
    if (fatCount > static_cast<quint64>(sectors))
        return (fail(QStringLiteral("allocation table larger than the file")), false);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(h + 0x4C + 4 * i));
    quint32 difat = u32(h + 0x44);
    const int perDifat = m_sectorSize / 4 - 1;
    qint64 difatSteps = 0;
    while (fatSectors.size() < fatCount && difat != kEndOfChain && difat != kFreeSector) {
        if (difat >= sectors || ++difatSteps > sectors)
            return (fail(QStringLiteral("broken allocation table chain")), false);
        const char* s = sector(difat);
        for (int i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(s + 4 * i));
        difat = u32(s + 4 * perDifat);
    }
    if (fatSectors.size() < fatCount)
        return (fail(QStringLiteral("allocation table incomplete")), false);
    m_fat.reserve(fatCount * static_cast<size_t>(m_sectorSize / 4));
    for (quint32 f : fatSectors) {
        if (f >= sectors) return (fail(QStringLiteral("allocation table outside the file")), false);
        const char* s = sector(f);
        for (int i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(s + 4 * i));
    }
    // Only sectors that exist may be chained to.
    if (static_cast<qint64>(m_fat.size()) > sectors) m_fat.resize(static_cast<size_t>(sectors));

    const auto dirSectors = chain(m_fat, u32(h + 0x30), sectors);
    if (!dirSectors) return (fail(QStringLiteral("broken directory chain")), false);
    for (quint32 d : *dirSectors) {
        const char* s = sector(d);
        for (int i = 0; i < m_sectorSize / 128; ++i) {
            const char* e = s + 128 * i;
            Entry entry;
            const int nameBytes = std::min<int>(u16(e + 0x40), 64);
            const int chars = std::max(0, nameBytes / 2 - 1);  // without the closing NUL
            for (int k = 0; k < chars; ++k) entry.name += QChar(u16(e + 2 * k));
            entry.type = static_cast<uchar>(e[0x42]);
            entry.start = u32(e + 0x74);
            entry.size = u32(e + 0x78);
            if (m_sectorSize == 4096) entry.size |= static_cast<quint64>(u32(e + 0x7C)) << 32;
            m_entries.push_back(entry);
        }
    }
    if (m_entries.empty() || m_entries[0].type != 5)
        return (fail(QStringLiteral("no root entry")), false);
    const auto miniFatSectors = chain(m_fat, u32(h + 0x3C), sectors);
    if (miniFatSectors) {
        for (quint32 f : *miniFatSectors) {
            const char* s = sector(f);
            for (int i = 0; i < m_sectorSize / 4; ++i) m_miniFat.push_back(u32(s + 4 * i));
        }
    }
    m_loadFailed = false;
    return true;
}

std::optional<QByteArray> CompoundFile::readChain(quint32 start, quint64 size) {
    if (size > static_cast<quint64>(m_bytes.size()))
        return fail(QStringLiteral("stream larger than the file"));
    const qint64 needed = static_cast<qint64>((size + m_sectorSize - 1) / m_sectorSize);
    const auto sectors = chain(m_fat, start, sectorCount());
    if (!sectors || static_cast<qint64>(sectors->size()) < needed)
        return fail(QStringLiteral("broken stream chain"));
    QByteArray out;
    out.reserve(static_cast<qsizetype>(size));
    for (qint64 i = 0; i < needed; ++i) {
        const qint64 take = std::min<qint64>(m_sectorSize, static_cast<qint64>(size) - out.size());
        out.append(sector((*sectors)[static_cast<size_t>(i)]), take);
    }
    return out;
}

std::optional<QByteArray> CompoundFile::readMiniChain(quint32 start, quint64 size) {
    if (m_miniStream.isNull()) {
        const Entry& root = m_entries[0];
        auto mini = readChain(root.start, root.size);
        if (!mini) return std::nullopt;
        m_miniStream = *mini;
        if (m_miniStream.isNull()) m_miniStream = QByteArray("");
    }
    const qint64 needed = static_cast<qint64>((size + 63) / 64);
    const auto sectors = chain(m_miniFat, start, m_miniStream.size() / 64 + 1);
    if (!sectors || static_cast<qint64>(sectors->size()) < needed)
        return fail(QStringLiteral("broken mini stream chain"));
    QByteArray out;
    for (qint64 i = 0; i < needed; ++i) {
        const qint64 at = static_cast<qint64>((*sectors)[static_cast<size_t>(i)]) * 64;
        const qint64 take = std::min<qint64>(64, static_cast<qint64>(size) - out.size());
        if (at + take > m_miniStream.size()) return fail(QStringLiteral("mini sector outside"));
        out.append(m_miniStream.constData() + at, take);
    }
    return out;
}

std::optional<CompoundFile::Entry> CompoundFile::find(const QString& name) {
    if (!load()) return std::nullopt;
    for (const Entry& e : m_entries) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) return e;
    }
    return fail(name + QStringLiteral(" stream missing"));
}

bool CompoundFile::hasStream(const QString& name) {
    const QString keep = m_error;
    const bool found = find(name).has_value();
    m_error = keep;
    return found;
}

std::optional<QByteArray> CompoundFile::stream(const QString& name) {
    const auto entry = find(name);
    if (!entry) return std::nullopt;
    if (entry->size < m_miniCutoff) return readMiniChain(entry->start, entry->size);
    return readChain(entry->start, entry->size);
}

// ---- The workbook stream: BIFF8 records ---------------------------------------------------

enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kArray = 0x0221,
    kTable = 0x0236,
    kShrFmla = 0x04BC,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

struct RecordView {
    quint16 type = 0;
    QByteArrayView data;
    qsizetype next = 0;  // offset of the following record
};

// The record at `offset`; nullopt when its header or data run past the stream.
std::optional<RecordView> recordAt(const QByteArray& stream, qsizetype offset) {
    if (offset < 0 || offset + 4 > stream.size()) return std::nullopt;
    const char* p = stream.constData() + offset;
    const quint16 length = u16(p + 2);
    if (offset + 4 + length > stream.size()) return std::nullopt;
    return RecordView{u16(p), QByteArrayView(p + 4, length), offset + 4 + length};
}

// A record's data together with the CONTINUE records after it, read as one sequence of
// bytes. Character data crossing into a CONTINUE record starts there with a fresh flag byte
// (compressed or not); anything else simply runs on.
class ContinuedData {
  public:
    ContinuedData(const QByteArray& stream, const RecordView& first) {
        m_parts.push_back(first.data);
        qsizetype at = first.next;
        while (const auto r = recordAt(stream, at)) {
            if (r->type != kContinue) break;
            m_parts.push_back(r->data);
            at = r->next;
        }
        m_end = at;
    }
    qsizetype end() const { return m_end; }  // offset after the last CONTINUE record
    bool ok() const { return m_ok; }

    bool bytes(char* out, qsizetype n) {
        while (n > 0) {
            if (!settle()) return false;
            const QByteArrayView part = m_parts[m_part];
            const qsizetype take = std::min(n, part.size() - m_offset);
            if (out) {
                std::memcpy(out, part.data() + m_offset, static_cast<size_t>(take));
                out += take;
            }
            m_offset += take;
            n -= take;
        }
        return true;
    }
    bool skip(qint64 n) {
        while (n > 0) {
            if (!settle()) return false;
            const qsizetype take =
                static_cast<qsizetype>(std::min<qint64>(n, m_parts[m_part].size() - m_offset));
            m_offset += take;
            n -= take;
        }
        return true;
    }
    quint8 byte() {
        char c = 0;
        return bytes(&c, 1) ? static_cast<quint8>(c) : 0;
    }
    quint16 word() {
        char b[2] = {};
        return bytes(b, 2) ? u16(b) : 0;
    }
    quint32 dword() {
        char b[4] = {};
        return bytes(b, 4) ? u32(b) : 0;
    }
    // `count` characters, 8-bit when `compressed`, switching as each CONTINUE says.
    QString characters(int count, bool compressed) {
        QString text;
        text.reserve(count);
        while (count > 0) {
            if (m_offset >= m_parts[m_part].size()) {
                if (m_part + 1 >= m_parts.size()) return fail();
                ++m_part;
                m_offset = 0;
                if (m_parts[m_part].isEmpty()) return fail();
                compressed = (static_cast<quint8>(m_parts[m_part][0]) & 1) == 0;
                m_offset = 1;
            }
            const QByteArrayView part = m_parts[m_part];
            const int width = compressed ? 1 : 2;
            const int here =
                static_cast<int>(std::min<qsizetype>(count, (part.size() - m_offset) / width));
            if (here == 0) return fail();
            const char* p = part.data() + m_offset;
            for (int i = 0; i < here; ++i)
                text += compressed ? QChar(static_cast<uchar>(p[i])) : QChar(u16(p + 2 * i));
            m_offset += static_cast<qsizetype>(here) * width;
            count -= here;
        }
        return text;
    }
    // An XLUnicodeRichExtendedString (the strings of the SST).
    QString richString() {
        const quint16 count = word();
        const quint8 flags = byte();
        const quint16 runs = (flags & 0x08) ? word() : 0;
        const quint32 extra = (flags & 0x04) ? dword() : 0;
        QString text = characters(count, (flags & 0x01) == 0);
        if (!skip(4ll * runs + extra)) m_ok = false;
        return text;
    }

  private:
    // Moves past the end of a part onto the next one; false at the end of the data.
    bool settle() {
        while (m_part < m_parts.size() && m_offset >= m_parts[m_part].size()) {
            if (m_part + 1 >= m_parts.size()) return (m_ok = false);
            ++m_part;
            m_offset = 0;
        }
        return m_ok;
    }
    QString fail() {
        m_ok = false;
        return {};
    }

    std::vector<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_offset = 0;
    qsizetype m_end = 0;
    bool m_ok = true;
};

// An XLUnicodeString inside one record (LABEL, FORMAT): 16-bit count, flags, characters.
std::optional<QString> unicodeString(QByteArrayView data, qsizetype at) {
    if (at + 3 > data.size()) return std::nullopt;
    const quint16 count = u16(data.data() + at);
    const bool wide = (static_cast<quint8>(data[at + 2]) & 1) != 0;
    at += 3;
    if (at + static_cast<qsizetype>(count) * (wide ? 2 : 1) > data.size()) return std::nullopt;
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        text +=
            wide ? QChar(u16(data.data() + at + 2 * i)) : QChar(static_cast<uchar>(data[at + i]));
    }
    return text;
}

// A number packed into 30 bits: an integer or the high half of a double, perhaps over 100.
double rkNumber(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

double ieeeDouble(const char* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The text of an error value; empty for a code no workbook uses.
QString errorText(quint8 code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return {};
    }
}

QString boolText(bool value) {
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

struct Globals {
    bool date1904 = false;
    int activeTab = 0;
    struct Sheet {
        quint32 offset = 0;
        quint8 kind = 0;  // 0 worksheet, 2 chart, 6 macro sheet
    };
    std::vector<Sheet> sheets;
    std::vector<ValueKind> xfKinds;  // by XF index
    QHash<int, ValueKind> formats;   // custom number formats by id
    QStringList strings;             // the shared strings
    qint64 stringCharacters = 0;

    ValueKind kindOf(int xf) const {
        return xf >= 0 && xf < static_cast<int>(xfKinds.size()) ? xfKinds[xf] : ValueKind::Number;
    }
};

class BiffReader {
  public:
    BiffReader(const QByteArray& stream, const ReadProgress& progress)
        : m_stream(stream), m_progress(progress) {}

    SheetReadResult read();

  private:
    std::optional<SheetReadResult> readGlobals();
    std::optional<SheetReadResult> readSharedStrings(const RecordView& sst);
    SheetReadResult readSheet(quint32 offset);
    // A cell's value under its XF.
    void setNumber(int row, int column, int xf, double value);
    // A text value, or an unreadable cell when `text` is null (a value of unknown kind).
    void setText(int row, int column, const QString& text);
    // The value a FORMULA record kept from the last calculation; `next` is the offset of the
    // record after it. A failure when the text is longer than a cell holds.
    std::optional<SheetReadResult> readFormulaResult(QByteArrayView d, int row, int column, int xf,
                                                     qsizetype next);
    bool keepGoing(qsizetype offset);

    const QByteArray& m_stream;
    const ReadProgress& m_progress;
    Globals m_globals;
    SheetGrid m_grid;
    int m_records = 0;
    bool m_stopped = false;
};

bool BiffReader::keepGoing(qsizetype offset) {
    // A look at the clock every few thousand records keeps the reading itself cheap.
    if (!m_progress || (++m_records & 0xFFF) != 0) return true;
    const int total = static_cast<int>(m_stream.size() / 1024 + 1);
    if (!m_progress(static_cast<int>(offset / 1024), total)) m_stopped = true;
    return !m_stopped;
}

std::optional<SheetReadResult> BiffReader::readSharedStrings(const RecordView& sst) {
    ContinuedData data(m_stream, sst);
    data.dword();  // strings used in all
    const quint32 unique = data.dword();
    // A workbook has one table of shared strings; a file that brings several is held to the
    // limits by their sum.
    if (static_cast<qint64>(m_globals.strings.size()) + unique > SheetLimits::kMaxCells) {
        return SheetReadResult::failure(QStringLiteral("too many shared strings"),
                                        SheetLimits::tooManyCellsMessage());
    }
    for (quint32 i = 0; i < unique && data.ok(); ++i) {
        const QString text = data.richString();
        if (auto over = cellTextOverLimit(
                text.size(), QStringLiteral("shared string %1").arg(m_globals.strings.size())))
            return over;
        m_globals.strings.append(text);
        m_globals.stringCharacters += text.size();
        if (m_globals.stringCharacters > SheetLimits::kMaxCharacters) {
            return SheetReadResult::failure(QStringLiteral("too much shared text"),
                                            SheetLimits::tooMuchTextMessage());
        }
    }
    if (!data.ok()) return SheetReadResult::failure(QStringLiteral("damaged shared strings"));
    return std::nullopt;
}

std::optional<SheetReadResult> BiffReader::readGlobals() {
    const auto bof = recordAt(m_stream, 0);
    if (!bof || bof->type != kBof || bof->data.size() < 4) {
        return SheetReadResult::failure(QStringLiteral("the workbook stream does not begin"));
    }
    if (u16(bof->data.data()) != 0x0600) {
        return SheetReadResult::failure(QStringLiteral("not an Excel 97-2003 workbook"));
    }
    qsizetype at = bof->next;
    while (true) {
        const auto r = recordAt(m_stream, at);
        if (!r) return SheetReadResult::failure(QStringLiteral("workbook globals cut short"));
        const QByteArrayView d = r->data;
        switch (r->type) {
            case kEof:
                return std::nullopt;
            case kFilePass:
                return SheetReadResult::failure(
                    QStringLiteral("the workbook is password-protected"));
            case kDateMode:
                if (d.size() >= 2) m_globals.date1904 = u16(d.data()) == 1;
                break;
            case kWindow1:
                if (d.size() >= 12) m_globals.activeTab = u16(d.data() + 10);
                break;
            case kBoundSheet:
                if (d.size() >= 6)
                    m_globals.sheets.push_back({u32(d.data()), static_cast<quint8>(d[5])});
                break;
            case kFormat:
                if (d.size() >= 2) {
                    if (const auto code = unicodeString(d, 2)) {
                        m_globals.formats.insert(u16(d.data()),
                                                 CellValueText::kindOfFormatCode(*code));
                    }
                }
                break;
            case kXf:
                if (d.size() >= 4) {
                    const int id = u16(d.data() + 2);
                    m_globals.xfKinds.push_back(m_globals.formats.contains(id)
                                                    ? m_globals.formats.value(id)
                                                    : CellValueText::kindOfBuiltInFormat(id));
                }
                break;
            case kSst: {
                if (auto failed = readSharedStrings(*r)) return failed;
                at = ContinuedData(m_stream, *r).end();
                continue;
            }
            default:
                break;
        }
        at = r->next;
        if (!keepGoing(at)) return SheetReadResult::stopped();
    }
}

void BiffReader::setNumber(int row, int column, int xf, double value) {
    m_grid.setCell(row + 1, column + 1,
                   CellValueText::number(value, m_globals.kindOf(xf), m_globals.date1904));
}

void BiffReader::setText(int row, int column, const QString& text) {
    if (text.isNull())
        m_grid.markUnreadable(row + 1, column + 1);
    else
        m_grid.setCell(row + 1, column + 1, text);
}

std::optional<SheetReadResult> BiffReader::readFormulaResult(QByteArrayView d, int row, int column,
                                                             int xf, qsizetype next) {
    if (d.size() < 6) return std::nullopt;  // not even the cell's place
    if (d.size() < 14) {
        m_grid.markUnreadable(row + 1, column + 1);
        return std::nullopt;
    }
    const char* v = d.data() + 6;
    if (u16(v + 6) != 0xFFFF) {
        setNumber(row, column, xf, ieeeDouble(v));
        return std::nullopt;
    }
    switch (static_cast<quint8>(v[0])) {
        case 0: {
            // Text: in the STRING record that follows, perhaps after the records of a shared
            // or array formula. Without one the result is unknown; it is not guessed.
            qsizetype at = next;
            while (const auto r = recordAt(m_stream, at)) {
                if (r->type == kString) {
                    ContinuedData data(m_stream, *r);
                    const quint16 count = data.word();
                    const bool compressed = (data.byte() & 1) == 0;
                    const QString text = data.characters(count, compressed);
                    if (!data.ok()) break;
                    if (auto over =
                            cellTextOverLimit(text.size(), CellAddress::name(row + 1, column + 1)))
                        return over;
                    m_grid.setCell(row + 1, column + 1, text);
                    return std::nullopt;
                }
                if (r->type != kContinue && r->type != kShrFmla && r->type != kArray &&
                    r->type != kTable)
                    break;
                at = r->next;
            }
            m_grid.markUnreadable(row + 1, column + 1);
            return std::nullopt;
        }
        case 1:
            setText(row, column, boolText(v[2] != 0));
            return std::nullopt;
        case 2:
            setText(row, column, errorText(static_cast<quint8>(v[2])));
            return std::nullopt;
        case 3:  // an empty text
            m_grid.setCell(row + 1, column + 1, QString());
            return std::nullopt;
        default:
            m_grid.markUnreadable(row + 1, column + 1);
            return std::nullopt;
    }
}

SheetReadResult BiffReader::readSheet(quint32 offset) {
    const auto bof = recordAt(m_stream, offset);
    if (!bof || bof->type != kBof)
        return SheetReadResult::failure(QStringLiteral("sheet not found"));
    qsizetype at = bof->next;
    int depth = 1;  // charts embedded in the sheet bring their own BOF..EOF
    while (depth > 0) {
        const auto r = recordAt(m_stream, at);
        if (!r) return SheetReadResult::failure(QStringLiteral("sheet cut short"));
        at = r->next;
        const QByteArrayView d = r->data;
        if (r->type == kBof) {
            ++depth;
            continue;
        }
        if (r->type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1) continue;
        // Every cell record starts with its row, column and XF.
        const bool cell = d.size() >= 6;
        const int row = cell ? u16(d.data()) : 0;
        const int column = cell ? u16(d.data() + 2) : 0;
        const int xf = cell ? u16(d.data() + 4) : 0;
        switch (r->type) {
            case kNumber:
                if (d.size() >= 14) setNumber(row, column, xf, ieeeDouble(d.data() + 6));
                break;
            case kRk:
                if (d.size() >= 10) setNumber(row, column, xf, rkNumber(u32(d.data() + 6)));
                break;
            case kMulRk:
                // row, first column, (XF, RK) for each column, last column
                for (qsizetype p = 4, c = column; p + 6 <= d.size() - 2; p += 6, ++c)
                    setNumber(row, static_cast<int>(c), u16(d.data() + p),
                              rkNumber(u32(d.data() + p + 2)));
                break;
            case kLabelSst:
                if (d.size() >= 10) {
                    const quint32 index = u32(d.data() + 6);
                    if (index >= static_cast<quint32>(m_globals.strings.size()))
                        return SheetReadResult::failure(
                            QStringLiteral("shared string %1 does not exist").arg(index));
                    m_grid.setCell(row + 1, column + 1,
                                   m_globals.strings[static_cast<qsizetype>(index)]);
                }
                break;
            case kLabel:
            case kRString:
                if (const auto text = unicodeString(d, 6)) {
                    if (auto over =
                            cellTextOverLimit(text->size(), CellAddress::name(row + 1, column + 1)))
                        return *over;
                    m_grid.setCell(row + 1, column + 1, *text);
                }
                break;
            case kBoolErr:
                if (d.size() >= 8) {
                    const quint8 value = static_cast<quint8>(d[6]);
                    setText(row, column, d[7] ? errorText(value) : boolText(value != 0));
                }
                break;
            case kFormula:
                if (auto failed = readFormulaResult(d, row, column, xf, at)) return *failed;
                break;
            default:
                break;
        }
        if (auto over = sheetOverLimits(m_grid)) return *over;
        if (!keepGoing(at)) return SheetReadResult::stopped();
    }
    return SheetReadResult::success(std::move(m_grid));
}

SheetReadResult BiffReader::read() {
    const int total = static_cast<int>(m_stream.size() / 1024 + 1);
    if (m_progress && !m_progress(0, total)) return SheetReadResult::stopped();
    if (auto failed = readGlobals()) return *failed;
    const auto& sheets = m_globals.sheets;
    // The sheet that was active when the workbook was saved, else the first worksheet.
    int chosen = -1;
    if (m_globals.activeTab < static_cast<int>(sheets.size()) &&
        sheets[static_cast<size_t>(m_globals.activeTab)].kind == 0) {
        chosen = m_globals.activeTab;
    }
    for (size_t i = 0; chosen < 0 && i < sheets.size(); ++i) {
        if (sheets[i].kind == 0) chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        return SheetReadResult::failure(QStringLiteral("the workbook has no worksheet"));
    SheetReadResult result = readSheet(sheets[static_cast<size_t>(chosen)].offset);
    if (result.ok && m_progress) m_progress(total, total);
    return result;
}

}  // namespace

SheetReadResult XlsReader::read(const QString& path, const ReadProgress& progress) {
    QByteArray bytes;
    if (auto failed = readWholeFile(path, bytes)) return *failed;
    CompoundFile compound(bytes);
    const auto workbook = compound.stream(QStringLiteral("Workbook"));
    if (!workbook) {
        if (compound.hasStream(QStringLiteral("Book")))
            return SheetReadResult::failure(QStringLiteral("an Excel 5.0/95 workbook"));
        if (compound.hasStream(QStringLiteral("EncryptedPackage")))
            return SheetReadResult::failure(QStringLiteral("an encrypted workbook"));
        return SheetReadResult::failure(compound.error());
    }
    return BiffReader(*workbook, progress).read();
}

}  // namespace zelta::exchange
