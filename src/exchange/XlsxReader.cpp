/*
 * Reads one worksheet of a zipped Office Open XML workbook into a SheetGrid. read() first calls
 * locateParts, which follows the package and workbook relationships to the sheet, the shared
 * strings and the styles. It then streams the shared strings into a list and reads the styles into
 * one ValueKind per cell style, and only after that walks the sheet's sheetData, because the cells
 * refer to both by index. Every part goes through openPart, so an XmlPartGuard measures its bytes,
 * and partFailure turns a stopped read into a failure or stop result. Progress counts unpacked
 * kilobytes, shared strings first, then the sheet.
 */
#include "exchange/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

#include "exchange/CellAddress.h"
#include "exchange/CellValueText.h"
#include "exchange/XmlPartGuard.h"
#include "exchange/ZipArchive.h"

namespace zelta::exchange {

namespace {

// Puts the reader's own error in its part, as "part, line N: message".
QString xmlError(const QString& part, const QXmlStreamReader& xml) {
    return QStringLiteral("%1, line %2: %3").arg(part).arg(xml.lineNumber()).arg(xml.errorString());
}

// A part as the XML reader gets it: unpacked as it is read, within `maxSize`, its runs of
// text and markup and its elements counted before the reader holds them. nullptr (see
// zip.error()) when the part is missing.
std::unique_ptr<XmlPartGuard> openPart(ZipArchive& zip, const QString& name, qint64 maxSize,
                                       ZipArchive::Progress progress = {}) {
    // The same packed size sets both the size limit and the element limit, so a small packed part
    // cannot claim room for a huge unpacked one.
    const qint64 packed = zip.packedSize(name);
    const qint64 limit = std::min(maxSize, SheetLimits::partSizeLimit(packed));
    // The stream and the guard get the same limit, so the guard can name it in
    // partTooLargeMessage.
    auto raw = zip.stream(name, limit, std::move(progress));
    if (!raw) return nullptr;
    return std::make_unique<XmlPartGuard>(std::move(raw), limit, SheetLimits::kMaxXmlRun,
                                          SheetLimits::xmlElementLimit(packed));
}

// Why a streamed part could not be read: stopped by the user, past one of the limits, or
// damaged (its XML or its packed data).
SheetReadResult partFailure(const QString& part, const QXmlStreamReader& xml,
                            const XmlPartGuard& device) {
    const QString why = device.errorString();
    // The guard's own refusals come first: the XML reader only sees a failed read, so its error
    // text would not say which limit was passed.
    switch (device.refusal()) {
        case XmlPartGuard::Refusal::LongRun:
            return SheetReadResult::failure(part + QStringLiteral(": ") + why,
                                            SheetLimits::xmlRunTooLongMessage());
        case XmlPartGuard::Refusal::ManyElements:
            return SheetReadResult::failure(
                part + QStringLiteral(": ") + why,
                SheetLimits::tooManyElementsMessage(device.maxElements()));
        case XmlPartGuard::Refusal::None:
            break;
    }
    // These texts reach the guard from the source through readData, which copies the source's
    // errorString when a read fails.
    if (why == u"stopped") return SheetReadResult::stopped();
    if (why == u"part larger than the limit")
        return SheetReadResult::failure(part + QStringLiteral(": ") + why,
                                        SheetLimits::partTooLargeMessage(device.maxSize()));
    // Anything else is damaged data: the reader's message, with the device's reason added unless
    // it is empty or Qt's default "Unknown error".
    return SheetReadResult::failure(xmlError(part, xml) +
                                    (why.isEmpty() || why == u"Unknown error"
                                         ? QString()
                                         : QStringLiteral(" (") + why + QLatin1Char(')')));
}

// "_x000D_" and the like stand for characters XML cannot carry.
QString unescapeOoxml(QString text) {
    // Most strings hold no escape, so they are returned without running the expression.
    if (!text.contains(QLatin1String("_x"))) return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between the previous escape and this one unchanged.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Four hex digits always fit one UTF-16 unit, e.g. "a_x0009_b" becomes "a", a tab, "b".
        out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    // The text after the last escape.
    out += QStringView(text).mid(last);
    return out;
}

// Text of a string item (<si> or <is>): its <t>, or its runs' <t>, leaving out phonetic runs.
// False as soon as the text is longer than a cell holds (each <t> is bounded by the part's
// guard, so no more than one is ever held beyond the limit).
bool readStringItem(QXmlStreamReader& xml, QString& text) {
    // The item's own name is kept so the loop ends at its matching end tag, whether it was <si> or
    // <is>.
    const QString element = xml.name().toString();
    text.clear();
    // Depth of open <rPh> elements; a <t> inside one is read (to move past it) but not added.
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh") {
                ++phonetic;
            } else if (xml.name() == u"t") {
                const QString t = xml.readElementText();
                if (phonetic == 0) text += unescapeOoxml(t);
                // Checked after each <t>, so the text can pass the limit by at most one <t> before
                // the caller sees false.
                if (text.size() > SheetLimits::kMaxCellText) return false;
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh") {
                --phonetic;
            } else if (xml.name() == element) {
                break;
            }
        }
    }
    // Also reached when the reader fails inside the item; the caller's loop sees hasError() and
    // reports it.
    return true;
}

struct Relationship {
    QString type;
    QString target;
};

using Relationships = QHash<QString, Relationship>;

// Relationships of a part, by id, with targets resolved against `baseDir`; nullopt when the
// part is present but cannot be read (`failure` says why).
std::optional<Relationships> readRelationships(ZipArchive& zip, const QString& name,
                                               const QString& baseDir, SheetReadResult& failure) {
    Relationships rels;
    // A part without a relationships part is not damaged: it just has no relationships, so an
    // empty map is returned.
    if (!zip.contains(name)) return rels;
    const auto part = openPart(zip, name, ZipArchive::kMaxSmallPart);
    if (!part) {
        failure = SheetReadResult::failure(zip.error());
        return std::nullopt;
    }
    QXmlStreamReader xml(part.get());
    // Each Relationship element gives one entry; any other element is passed over.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
        const auto attrs = xml.attributes();
        // External targets are outside the archive and cannot be opened from it.
        if (attrs.value(QLatin1String("TargetMode")) == u"External") continue;
        QString target = attrs.value(QLatin1String("Target")).toString();
        // A leading '/' names a path from the package root; anything else is relative to baseDir,
        // e.g. "worksheets/sheet1.xml" under "xl" becomes "xl/worksheets/sheet1.xml" and
        // "/xl/styles.xml" becomes "xl/styles.xml"; cleanPath resolves any "..".
        target = target.startsWith(u'/')
                     ? target.mid(1)
                     : QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + u'/' + target);
        // QHash::insert replaces, so if an Id appears twice the later one is kept.
        rels.insert(attrs.value(QLatin1String("Id")).toString(),
                    {attrs.value(QLatin1String("Type")).toString(), target});
    }
    if (xml.hasError()) {
        failure = partFailure(name, xml, *part);
        return std::nullopt;
    }
    return rels;
}

// "xl/workbook.xml" gives "xl", and a part at the root gives an empty string.
QString directoryOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, "workbook.xml", gives
// "_rels/workbook.xml.rels".
QString relationshipsOf(const QString& part) {
    const QString dir = directoryOf(part);
    const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

struct Styles {
    // In the order of the <xf> entries of cellXfs, which is what a cell's s attribute counts.
    std::vector<ValueKind> cellKinds;  // by cell style index (s="n")

    // A negative index, or one past the last style, reads as a plain number rather than failing.
    ValueKind kindOf(int styleIndex) const {
        return styleIndex >= 0 && styleIndex < static_cast<int>(cellKinds.size())
                   ? cellKinds[styleIndex]
                   : ValueKind::Number;
    }
};

std::optional<SheetReadResult> readStyles(ZipArchive& zip, const QString& name, Styles& styles) {
    const auto part = openPart(zip, name, ZipArchive::kMaxSmallPart);
    if (!part) return SheetReadResult::failure(zip.error());
    // Custom number formats by numFmtId; they must be met before cellXfs, or an xf naming one
    // falls back to the built-in kind for its id.
    QHash<int, ValueKind> custom;
    QXmlStreamReader xml(part.get());
    // xf elements also appear in cellStyleXfs; only those inside cellXfs are counted, or the
    // indices would shift.
    bool inCellXfs = false;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const auto attrs = xml.attributes();
                custom.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                              CellValueText::kindOfFormatCode(
                                  attrs.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles.cellKinds.push_back(custom.contains(id)
                                               ? custom.value(id)
                                               : CellValueText::kindOfBuiltInFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    // A value is returned only on failure; nullopt means the styles were read.
    if (xml.hasError()) return partFailure(name, xml, *part);
    return std::nullopt;
}

// Reads the shared strings, counting their entries and characters against the sheet's limits
// (each cell refers to at most one string, so a sheet never needs more strings than cells).
std::optional<SheetReadResult> readSharedStrings(XmlPartGuard& part, const QString& name,
                                                 QStringList& strings, qint64& characters) {
    QXmlStreamReader xml(&part);
    QString text;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"si") continue;
        // The failure names the string by its index, the number of strings already kept.
        if (!readStringItem(xml, text)) {
            return cellTextOverLimit(text.size(),
                                     QStringLiteral("shared string %1").arg(strings.size()));
        }
        strings.append(text);
        // Characters are summed across all strings so that many short strings are bounded as well
        // as long ones.
        characters += text.size();
        // Checked after each append, so the limit is passed by at most one entry before reading
        // stops.
        if (strings.size() > SheetLimits::kMaxCells) {
            return SheetReadResult::failure(QStringLiteral("too many shared strings"),
                                            SheetLimits::tooManyCellsMessage());
        }
        if (characters > SheetLimits::kMaxCharacters) {
            return SheetReadResult::failure(QStringLiteral("too much shared text"),
                                            SheetLimits::tooMuchTextMessage());
        }
    }
    if (xml.hasError()) return partFailure(name, xml, part);
    return std::nullopt;
}

struct Workbook {
    QString sheetPart;
    QString sharedStringsPart;
    QString stylesPart;
    // Chooses the 1904 date system when serial numbers are turned into dates.
    bool date1904 = false;
};

std::optional<Workbook> locateParts(ZipArchive& zip, SheetReadResult& failure) {
    // Used unless the package relationships name the workbook through an officeDocument
    // relationship.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto packageRels =
        readRelationships(zip, QStringLiteral("_rels/.rels"), QString(), failure);
    if (!packageRels) return std::nullopt;
    for (const Relationship& rel : *packageRels) {
        if (rel.type.endsWith(u"/officeDocument")) workbookPart = rel.target;
    }
    if (!zip.contains(workbookPart)) {
        failure = SheetReadResult::failure(QStringLiteral("no workbook part in the archive"));
        return std::nullopt;
    }
    const auto workbookXml = openPart(zip, workbookPart, ZipArchive::kMaxSmallPart);
    if (!workbookXml) {
        failure = SheetReadResult::failure(zip.error());
        return std::nullopt;
    }

    Workbook workbook;
    QStringList sheetIds;
    // Tab 0 when the workbook has no workbookView or no activeTab (toInt gives 0 for a missing
    // value).
    int activeTab = 0;
    QXmlStreamReader xml(workbookXml.get());
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attrs = xml.attributes();
        if (xml.name() == u"workbookPr") {
            const auto v = attrs.value(QLatin1String("date1904"));
            workbook.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"workbookView") {
            activeTab = attrs.value(QLatin1String("activeTab")).toInt();
        } else if (xml.name() == u"sheet") {
            // The sheet's relationship id is the namespaced attribute with the local name "id"; a
            // plain "id" without a namespace is not taken.
            QString id;
            for (const auto& attr : attrs) {
                if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    id = attr.value().toString();
            }
            // Appended even when empty, so each index still matches the sheet's tab position for
            // activeTab.
            sheetIds.append(id);
        }
    }
    if (xml.hasError()) {
        failure = partFailure(workbookPart, xml, *workbookXml);
        return std::nullopt;
    }

    const auto rels =
        readRelationships(zip, relationshipsOf(workbookPart), directoryOf(workbookPart), failure);
    if (!rels) return std::nullopt;
    for (const Relationship& rel : *rels) {
        if (rel.type.endsWith(u"/sharedStrings")) workbook.sharedStringsPart = rel.target;
        if (rel.type.endsWith(u"/styles")) workbook.stylesPart = rel.target;
    }
    // Empty unless the id names a worksheet relationship; a chart sheet's id gives empty, so the
    // search below moves on.
    auto worksheetOf = [&rels](const QString& id) {
        const auto it = rels->constFind(id);
        return it != rels->constEnd() && it->type.endsWith(u"/worksheet") ? it->target : QString();
    };
    // The sheet that was active when the workbook was saved, else the first worksheet
    // (a chart sheet has no cells).
    if (activeTab >= 0 && activeTab < sheetIds.size()) {
        workbook.sheetPart = worksheetOf(sheetIds[activeTab]);
    }
    // E.g. activeTab 1 pointing at a chart sheet leaves sheetPart empty, and this loop then takes
    // sheet 0 if it is a worksheet.
    for (qsizetype i = 0; i < sheetIds.size() && workbook.sheetPart.isEmpty(); ++i) {
        workbook.sheetPart = worksheetOf(sheetIds[i]);
    }
    // A relationship may name a part the archive lacks; that counts as having no worksheet.
    if (workbook.sheetPart.isEmpty() || !zip.contains(workbook.sheetPart)) {
        failure = SheetReadResult::failure(QStringLiteral("the workbook has no worksheet"));
        return std::nullopt;
    }
    return workbook;
}

}  // namespace

SheetReadResult XlsxReader::read(const QString& path, const ReadProgress& progress) {
    ZipArchive zip(path);
    if (!zip.isOpen()) return SheetReadResult::failure(zip.error());
    SheetReadResult failure;
    const auto workbook = locateParts(zip, failure);
    if (!workbook) return failure;

    // A workbook without a shared strings part is valid; its cells then hold only inline strings,
    // numbers and the like.
    const bool hasSharedStrings =
        !workbook->sharedStringsPart.isEmpty() && zip.contains(workbook->sharedStringsPart);
    // Progress in kilobytes unpacked, over the shared strings and the sheet (the other parts
    // are small and read at once).
    const qint64 stringsSize = hasSharedStrings ? zip.claimedSize(workbook->sharedStringsPart) : 0;
    // At least 1, so the division below has a size to work from even when both claimed sizes are
    // zero.
    const qint64 totalSize =
        std::max<qint64>(1, stringsSize + zip.claimedSize(workbook->sheetPart));
    // Rounded up by one, e.g. 3000 bytes gives 3000 / 1024 + 1 = 3 kilobytes; capped so the count
    // fits an int.
    const int totalKb = static_cast<int>(std::min<qint64>(INT_MAX, totalSize / 1024 + 1));
    // `before` places the sheet's progress after the shared strings: with strings of 2048 bytes
    // and a sheet of 10240, totalKb is 13, and 5120 bytes of sheet give (2048 + 5120) / 1024 = 7
    // of 13. The cap keeps the count within totalKb even if more is unpacked than claimed.
    auto reporter = [&progress, totalKb](qint64 before) -> ZipArchive::Progress {
        if (!progress) return {};
        return [&progress, totalKb, before](qint64 unpacked) {
            return progress(static_cast<int>(std::min<qint64>(totalKb, (before + unpacked) / 1024)),
                            totalKb);
        };
    };
    // Lets the caller stop before any part is unpacked.
    if (progress && !progress(0, totalKb)) return SheetReadResult::stopped();

    QStringList sharedStrings;
    qint64 sharedCharacters = 0;
    if (hasSharedStrings) {
        const auto part =
            openPart(zip, workbook->sharedStringsPart, SheetLimits::kMaxPartSize, reporter(0));
        if (!part) return SheetReadResult::failure(zip.error());
        if (auto failed = readSharedStrings(*part, workbook->sharedStringsPart, sharedStrings,
                                            sharedCharacters))
            return *failed;
    }
    Styles styles;
    if (!workbook->stylesPart.isEmpty() && zip.contains(workbook->stylesPart)) {
        // Styles are read before the sheet, since each cell's kind is looked up in them as it is
        // read.
        if (auto failed = readStyles(zip, workbook->stylesPart, styles)) return *failed;
    }
    const auto sheetPart =
        openPart(zip, workbook->sheetPart, SheetLimits::kMaxPartSize, reporter(stringsSize));
    if (!sheetPart) return SheetReadResult::failure(zip.error());

    SheetGrid grid;
    QXmlStreamReader xml(sheetPart.get());
    int row = 0;
    int column = 0;
    bool inSheetData = false;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        // Nothing after sheetData is needed, so the rest of the part is neither parsed nor
        // unpacked.
        if (xml.isEndElement() && xml.name() == u"sheetData") break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"sheetData") {
            inSheetData = true;
            continue;
        }
        // Elements before sheetData, such as the columns, are skipped.
        if (!inSheetData) continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1String("r"));
            // A row without r is the one after the previous row; a non-numeric r becomes 0 and
            // fails the range check below.
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok) row = 0;
            }
            if (row < 1 || row > CellAddress::kMaxRow) {
                return SheetReadResult::failure(
                    QStringLiteral("row %1 outside the sheet").arg(r.toString()));
            }
            // Reset so that a cell without r in this row starts at column 1, as column is
            // incremented before use.
            column = 0;
            continue;
        }
        if (xml.name() != u"c") continue;

        const auto attrs = xml.attributes();
        const auto reference = attrs.value(QLatin1String("r"));
        // A cell's r sets both row and column; without it the cell is the next one to the right in
        // the current row.
        if (!reference.isEmpty()) {
            const auto position = CellAddress::parse(reference);
            if (!position) {
                return SheetReadResult::failure(
                    QStringLiteral("bad cell reference %1").arg(reference.toString()));
            }
            row = position->row;
            column = position->column;
        } else {
            ++column;
        }
        if (row < 1 || row > CellAddress::kMaxRow || column > CellAddress::kMaxColumn) {
            return SheetReadResult::failure(QStringLiteral("cell outside the sheet"));
        }
        const QString type = attrs.value(QLatin1String("t")).toString();
        // A cell without s uses style 0.
        const int styleIndex =
            attrs.hasAttribute(QLatin1String("s")) ? attrs.value(QLatin1String("s")).toInt() : 0;

        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasFormula = false;
        // Reads the cell's children up to its end tag, so the outer loop resumes after </c>.
        while (xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isEndElement() && xml.name() == u"c") break;
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"f") {
                hasFormula = true;
                // Only whether a formula is present matters; its text is skipped.
                xml.skipCurrentElement();
            } else if (xml.name() == u"is") {
                if (!readStringItem(xml, inlineText))
                    return *cellTextOverLimit(inlineText.size(), CellAddress::name(row, column));
            } else {
                xml.skipCurrentElement();
            }
        }
        // The error is reported after the loop through partFailure.
        if (xml.hasError()) break;

        QString text;
        if (type == u"inlineStr") {
            text = inlineText;
        } else if (!hasValue && hasFormula) {
            // A formula saved without its result (by a program that does not calculate): the
            // value is unknown, and not guessed.
            grid.markUnreadable(row, column);
            if (auto over = sheetOverLimits(grid)) return *over;
            continue;
        } else if (!hasValue || value.isEmpty()) {
            continue;
        } else if (type == u"s") {
            bool ok = false;
            // The value is the index into the shared strings read earlier, e.g. "3" gives the
            // fourth string.
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= sharedStrings.size()) {
                return SheetReadResult::failure(
                    QStringLiteral("shared string %1 does not exist").arg(value.left(20)));
            }
            text = sharedStrings[index];
        } else if (type == u"str" || type == u"e") {
            text = unescapeOoxml(value);
        } else if (type == u"b") {
            text = value.trimmed() == u"1" || value.trimmed() == u"true" ? QStringLiteral("TRUE")
                                                                         : QStringLiteral("FALSE");
        } else if (type == u"d") {
            // An ISO 8601 stamp; shown like a date cell.
            text = styles.kindOf(styleIndex) == ValueKind::Time ? value.mid(11, 8) : value.left(10);
        } else {
            // Type "n" or no type: a number shown by its style's kind; a value that is not a
            // number is kept as written.
            bool ok = false;
            const double number = value.trimmed().toDouble(&ok);
            if (!ok) {
                text = value;
            } else {
                text = CellValueText::number(number, styles.kindOf(styleIndex), workbook->date1904);
            }
        }
        // Checked on the converted text, since shared strings and unescaped values are only known
        // here.
        if (auto over = cellTextOverLimit(text.size(), CellAddress::name(row, column)))
            return *over;
        grid.setCell(row, column, text);
        // Checked after each stored cell, so the grid stops growing as soon as a sheet limit is
        // passed.
        if (auto over = sheetOverLimits(grid)) return *over;
    }
    if (xml.hasError()) return partFailure(workbook->sheetPart, xml, *sheetPart);
    // Reports completion even if the part's claimed size was larger than what was unpacked.
    if (progress) progress(totalKb, totalKb);
    return SheetReadResult::success(std::move(grid));
}

}  // namespace zelta::exchange
