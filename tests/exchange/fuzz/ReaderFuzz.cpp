// Feeds damaged workbooks to the sheet readers: the fixtures and a few workbooks made here,
// each mutated many times with a fixed seed (bytes flipped, overwritten, cut, repeated; for
// .xlsx also the XML inside the zip). Built with the sanitizers, so any read outside a
// buffer or any undefined arithmetic ends the run with a report. A reader may refuse a file;
// it must not crash, and what it accepts must stay within the sheet's limits.
//
// usage: fuzz_readers FIXTURE_DIR [MUTATIONS] [SEED]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "WorkbookBytes.h"
#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"

using namespace zelta::exchange;
using namespace zelta::exchange::test;

namespace {

struct Seed {
    QString suffix;
    QByteArray bytes;
};

// Workbooks that reach the records a fixture may lack: formulas, long shared strings cut
// into CONTINUE records, a second active sheet.
QByteArray madeXls() {
    // The two extra seeds are built in code rather than read from the fixture directory, so they
    // are present in every run and are what the check on the seed count below relies on.
    XlsBook book;
    book.formats = {{164, QStringLiteral("yyyy\\-mm\\-dd")}};
    book.xfFormats = {0, 164, 14, 20};
    book.strings = {QStringLiteral("员工编号"), QString(3000, u'长'), QString(9000, u'a'),
                    QStringLiteral("x")};
    // A 2000-byte record limit is smaller than the second and third shared strings (3000 and 9000
    // characters), so neither fits in a single record.
    book.maxRecordData = 2000;
    XlsSheet first(QStringLiteral("One"));
    first.label(0, 0, QStringLiteral("first"));
    XlsSheet second(QStringLiteral("Two"));
    second.shared(0, 0, 0).shared(0, 1, 1).shared(1, 0, 2).shared(1, 1, 3);
    second.number(2, 0, 32000, 1)
        .rk(2, 1, 7)
        .mulRk(3, 0, {1, 2, 3}, 2)
        .label(4, 0, QStringLiteral("标签"));
    second.boolErr(5, 0, 1, false).boolErr(5, 1, 0x07, true);
    second.formulaNumber(6, 0, 31000.5, 1)
        .formulaText(6, 1, QStringLiteral("男"))
        .formulaBool(6, 2, true);
    second.number(7, 0, 1e300, 1).number(7, 1, 0.75, 3);
    book.sheets = {first, second};
    // Index 1 makes the second sheet, the one holding the shared, numeric, boolean, error and
    // formula cells, the active one.
    book.activeSheet = 1;
    return book.file();
}

// The sheet XML includes a cell in column XFD, a 1E+300 value, cells and a row with no r
// attribute, an inline string with an _x0041_ escape, and a shared string with an rPh run; the
// bytes are read back from the written file.
QByteArray madeXlsx(const QString& dir) {
    const QString path = dir + QStringLiteral("/made.xlsx");
    writeXlsx(
        path,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"XFD1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>1E+300</v></c><c t=\"inlineStr\"><is><t>_x0041_</t></is></c>"
        "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c></row><row><c><v>12</v></c></row>",
        "<si><t>甲</t></si><si><r><t>乙</t></r><rPh><t>x</t></rPh></si>");
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class Mutator {
  public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    // Returns a value in [0, n) taken modulo from the generator; for n of 1 or less it returns 0
    // without drawing, so the draws that follow are not shifted.
    int below(int n) {
        return n <= 1 ? 0 : static_cast<int>(m_random() % static_cast<unsigned>(n));
    }

    // Applies 1 to 8 edits, each at a position drawn from the current size; the loop ends early
    // once a truncation or removal leaves nothing.
    QByteArray bytes(QByteArray data) {
        if (data.isEmpty()) return data;
        const int edits = 1 + below(8);
        for (int e = 0; e < edits && !data.isEmpty(); ++e) {
            // The data is non-empty here, so at lies in [0, size) and the indexed writes in cases
            // 0, 1 and the default stay in bounds.
            const qsizetype at = below(static_cast<int>(data.size()));
            switch (below(7)) {
                case 0:
                    // Flips exactly one of the byte's eight bits.
                    data[at] = static_cast<char>(data[at] ^ (1 << below(8)));
                    break;
                case 1: {
                    static const char interesting[] = {0,
                                                       1,
                                                       0x7F,
                                                       static_cast<char>(0x80),
                                                       static_cast<char>(0xFF),
                                                       static_cast<char>(0xFE)};
                    // Writes one of the six fixed byte values, chosen uniformly.
                    data[at] = interesting[below(sizeof interesting)];
                    break;
                }
                case 2:  // a 16- or 32-bit field set to an extreme
                    // Each of the up to four bytes is chosen independently, so the field may mix
                    // 0xFF and 0x00; near the end fewer than four bytes are set.
                    for (int i = 0; i < 4 && at + i < data.size(); ++i)
                        data[at + i] = static_cast<char>(below(2) ? 0xFF : 0x00);
                    break;
                case 3:
                    // Keeps only the first at bytes; with at equal to 0 the data becomes empty and
                    // no further edits run.
                    data.truncate(at);
                    break;
                case 4: {
                    // data.size() - at is at least 1, so 1 to 64 bytes are copied; for a 10-byte
                    // input with at 8, at most 2 bytes are duplicated.
                    const qsizetype length = std::min<qsizetype>(1 + below(64), data.size() - at);
                    data.insert(at, data.mid(at, length));
                    break;
                }
                case 5:
                    data.remove(at, 1 + below(16));
                    break;
                default:
                    data[at] = static_cast<char>(below(256));
                    break;
            }
        }
        return data;
    }

    // The text of an XML part changed where a reader's numbers and structure live.
    QByteArray xml(QByteArray text) {
        static const QList<QByteArray> replacements = {
            "2147483647",
            "-1",
            "0",
            "1048577",
            "XFD1048576",
            "1E+300",
            "-1E+300",
            "NaN",
            "<c r=\"A1\"><v>1</v></c>",
            "<row r=\"2147483647\">",
            "<si/>",
            "_x0000_",
            "\"",
            "<",
        };
        const int edits = 1 + below(4);
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const qsizetype at = below(static_cast<int>(text.size()));
            const QByteArray& with = replacements[below(static_cast<int>(replacements.size()))];
            if (below(2)) {
                // The whole replacement is inserted even where fewer bytes are removed: 5 bytes of
                // text, at 3, with "2147483647" removes 2 and inserts 10, giving 13.
                text.replace(at, std::min<qsizetype>(with.size(), text.size() - at), with);
            } else {
                // Repeat a stretch: more rows, more cells, deeper nesting.
                const qsizetype length = std::min<qsizetype>(1 + below(200), text.size() - at);
                const QByteArray stretch = text.mid(at, length);
                QByteArray many;
                // 1 to 50 copies of a stretch of up to 200 bytes, so one edit can add up to 10,000
                // bytes.
                for (int i = 0, n = 1 + below(50); i < n; ++i) many += stretch;
                text.insert(at, many);
            }
        }
        return text;
    }

  private:
    std::mt19937 m_random;
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Succeeds only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The .xlsx at `path` with one of its parts' XML mutated, zipped again.
bool mutateXlsxPart(const QString& from, const QString& to, Mutator& mutator) {
    // Every entry is read, so any unreadable entry or an empty archive returns false and the
    // caller falls back to byte mutation.
    ZipArchive zip(from);
    if (!zip.isOpen()) return false;
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& name : zip.names()) {
        const auto bytes = zip.read(name);
        if (!bytes) return false;
        parts.append({name, *bytes});
    }
    if (parts.isEmpty()) return false;
    // Names are not filtered, so the part chosen may be any entry of the zip, not only an XML one.
    auto& part = parts[mutator.below(static_cast<int>(parts.size()))];
    part.second = mutator.xml(part.second);
    return writeXlsxParts(to, parts);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_readers FIXTURE_DIR [MUTATIONS] [SEED]\n");
        return 2;
    }
    const QString fixtures = QString::fromLocal8Bit(argv[1]);
    // atoi yields 0 for a non-numeric argument, which runs no cases.
    const int mutations = argc > 2 ? std::atoi(argv[2]) : 600;
    // With a fixed default seed of 1, repeated runs over the same fixtures produce the same cases.
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1;
    QTemporaryDir dir;
    if (!dir.isValid()) return 2;

    std::vector<Seed> seeds;
    for (const QFileInfo& info : QDir(fixtures).entryInfoList(QDir::Files)) {
        const QString suffix = info.suffix().toLower();
        if (suffix != u"xlsx" && suffix != u"xls" && suffix != u"csv" && suffix != u"txt") continue;
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly)) seeds.push_back({suffix, f.readAll()});
    }
    seeds.push_back({QStringLiteral("xls"), madeXls()});
    seeds.push_back({QStringLiteral("xlsx"), madeXlsx(dir.path())});
    // The two made seeds are always added, so fewer than three seeds means no fixture file could
    // be read.
    if (seeds.size() < 3) {
        std::fprintf(stderr, "no fixtures in %s\n", argv[1]);
        return 2;
    }

    Mutator mutator(seed);
    QElapsedTimer clock;
    clock.start();
    int accepted = 0;
    int refused = 0;
    int stopped = 0;
    for (int i = 0; i < mutations; ++i) {
        const Seed& s = seeds[static_cast<size_t>(mutator.below(static_cast<int>(seeds.size())))];
        const QString original = dir.filePath(QStringLiteral("seed.") + s.suffix);
        // Only two case file names are used, alternating with i, and the earlier file of the same
        // name is overwritten.
        const QString path = dir.filePath(QStringLiteral("case%1.").arg(i % 2) + s.suffix);
        bool written = false;
        // Two xlsx cases in three get an XML part mutated; the other third, and any case whose
        // rezip fails, get byte mutation instead.
        if (s.suffix == u"xlsx" && mutator.below(3) != 0) {
            written = writeFile(original, s.bytes) && mutateXlsxPart(original, path, mutator);
        }
        if (!written && !writeFile(path, mutator.bytes(s.bytes))) return 2;

        // Now and then the user presses cancel part way.
        int calls = 0;
        // One case in four stops after 0, 1 or 2 progress calls; with 0 the callback refuses on
        // its first call, and -1 never refuses.
        const int stopAfter = mutator.below(4) == 0 ? mutator.below(3) : -1;
        const SheetReadResult read =
            SheetReader::read(path, [&](int, int) { return stopAfter < 0 || calls++ < stopAfter; });
        // An accepted read must stay within both sheet limits, and any failure, cancelled or
        // refused, must carry a message; breaking either ends the run with status 1.
        if (read.ok) {
            ++accepted;
            if (read.grid.cellCount() > SheetLimits::kMaxCells ||
                read.grid.characterCount() > SheetLimits::kMaxCharacters) {
                std::fprintf(stderr, "case %d: a sheet beyond the limits was accepted\n", i);
                return 1;
            }
        } else {
            read.cancelled ? ++stopped : ++refused;
            if (read.message().isEmpty()) {
                std::fprintf(stderr, "case %d: a failure without a message\n", i);
                return 1;
            }
        }
    }
    // Reached only when no case broke a rule; status 2 is kept for setup and file errors.
    std::printf("%d mutations (seed %u): %d read, %d refused, %d stopped, %lld ms\n", mutations,
                seed, accepted, refused, stopped, static_cast<long long>(clock.elapsed()));
    return 0;
}
