/*
 * Keeps one worksheet in memory and writes it as an xlsx workbook through libxlsxwriter. Cells sit
 * in a ragged grid of rows that grows on demand. Each cell points by index into a list of distinct
 * CellFormat values whose entry 0 is the plain format. Merges, row heights, column widths and the
 * print setup are kept beside the grid. Setters check their arguments and record only the first
 * problem in m_error, which save() later reports. Formulas stay in R1C1 and are converted to A1
 * for the cell that holds them, both to evaluate them (for display, column fitting and cached
 * values) and to write them.
 */
#include "exchange/SheetBuilder.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "app/PrivateFiles.h"
#include "exchange/CellAddress.h"
#include "exchange/FormulaEvaluator.h"
#include "exchange/NumberText.h"
#include "exchange/R1C1Formula.h"
#include "exchange/TextWidth.h"

namespace zelta::exchange {

namespace {

// Text as the file stores it. Literal "_xHHHH_" is escaped as "_x005F_xHHHH_", since the file
// format reads the bare form as a character code. A cell holds at most 32,767 characters:
// longer text is cut there (never inside a surrogate pair), and `cut` says so.
QString storedText(const QString& text, bool& cut) {
    // The loop cuts to the limit and drops a trailing high surrogate only when text was cut. It
    // then escapes, and if escaping pushed the size past the limit, it chops the overflow from the
    // unescaped text and tries again. Each escaped code adds six characters, so text at the limit
    // holding one code is chopped by six.
    constexpr qsizetype kMaxCellText = 32767;
    static const QRegularExpression code(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString kept = text.left(kMaxCellText);
    while (true) {
        if (kept.size() < text.size() && !kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
        QString stored = kept;
        stored.replace(code, QStringLiteral("_x005F_\\1"));
        if (stored.size() <= kMaxCellText) {
            // Any chop counts, including one forced only by escaping, so the cell is reported as
            // truncated.
            cut = kept.size() < text.size();
            return stored;
        }
        kept.chop(stored.size() - kMaxCellText);
    }
}

// Beyond this a single operation is surely a mistake, and would only exhaust memory.
constexpr long long kMaxCellsPerOperation = 5'000'000;
// Counted in code points (toUcs4), so a character outside the BMP counts once.
constexpr int kMaxSheetNameLength = 31;
constexpr double kDefaultFontSize = 11;
constexpr double kMaxColumnWidth = 255;

// The column takes the low 16 bits and the row the bits above, so keys stay distinct while columns
// are below 65,536.
long long cellKey(int row, int column) {
    return (static_cast<long long>(row) << 16) | column;
}

const QString& forbiddenSheetNameCharacters() {
    static const QString chars = QStringLiteral(":\\/?*[]");
    return chars;
}

std::optional<double> parseTypedNumber(const QString& text) {
    // Accepts an optional sign; either plain digits or digits with correctly placed groups of
    // three after commas; an optional fraction; an optional exponent of 1 to 3 digits; and
    // surrounding spaces. "1,234.5" gives 1234.5 and ".5" gives 0.5, while "12,34" stays text.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d*)?|[+-]?\.\d+)(?:[eE][+-]?\d{1,3})?\s*$)"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    QString plain = text.trimmed();
    plain.remove(u',');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A string such as "1e400" matches the pattern but does not give a finite value, so it stays
    // text.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Entry 0 is the default format that new cells refer to; writeWorkbook writes it with no format
// object at all.
SheetBuilder::SheetBuilder() {
    m_formats.push_back(CellFormat{});
}

void SheetBuilder::setSheetName(const QString& name) {
    m_sheetName = name;
}

// Empty names, names over 31 code points, names that begin or end with an apostrophe, and names
// with any of the forbidden characters are rejected.
bool SheetBuilder::isValidSheetName(const QString& name) {
    if (name.isEmpty() || name.toUcs4().size() > kMaxSheetNameLength) return false;
    if (name.startsWith(u'\'') || name.endsWith(u'\'')) return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar ch) { return forbiddenSheetNameCharacters().contains(ch); });
}

// Forbidden characters become '_', and leading apostrophes go before the cut to 31 code points.
// Trailing apostrophes go after the cut, so a cut that ends on one is handled too. A name that
// ends up blank becomes "Sheet1". For example, "'Q1/2'" becomes "Q1_2".
QString SheetBuilder::fitSheetName(const QString& name) {
    QList<uint> codePoints = name.toUcs4();
    for (uint& c : codePoints) {
        // Code points at or above 0x10000 cannot be forbidden characters, and casting them to
        // QChar would lose bits, so they are left as they are.
        if (c < 0x10000 && forbiddenSheetNameCharacters().contains(QChar(c))) c = u'_';
    }
    while (!codePoints.isEmpty() && codePoints.front() == u'\'') codePoints.removeFirst();
    if (codePoints.size() > kMaxSheetNameLength) codePoints.resize(kMaxSheetNameLength);
    while (!codePoints.isEmpty() && codePoints.back() == u'\'') codePoints.removeLast();
    const QString fitted = QString::fromUcs4(
        reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
    return fitted.trimmed().isEmpty() ? QStringLiteral("Sheet1") : fitted;
}

// Only the first failure is described; later ones return false quietly, so the reported error
// names the earliest bad call.
bool SheetBuilder::check(int row, int column, const char* operation) {
    if (CellAddress::isValid(row, column)) return true;
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("%1: cell (%2, %3) is outside the sheet")
                      .arg(QLatin1String(operation))
                      .arg(row)
                      .arg(column);
    }
    return false;
}

bool SheetBuilder::check(const CellRange& range, const char* operation) {
    if (!check(range.firstRow, range.firstColumn, operation) ||
        !check(range.lastRow, range.lastColumn, operation)) {
        return false;
    }
    // The product is taken in 64 bits because the row count times the column count can exceed int.
    if (static_cast<long long>(range.rowCount()) * range.columnCount() > kMaxCellsPerOperation) {
        if (m_error.isEmpty()) {
            m_error = QStringLiteral("%1: range of %2 x %3 cells is too large")
                          .arg(QLatin1String(operation))
                          .arg(range.rowCount())
                          .arg(range.columnCount());
        }
        return false;
    }
    return true;
}

SheetBuilder::Cell& SheetBuilder::cellAt(int row, int column) {
    // Callers have already checked that row and column are at least 1. Each row grows on its own,
    // so rows have different lengths.
    if (static_cast<int>(m_rows.size()) < row) m_rows.resize(row);
    auto& cells = m_rows[row - 1];
    if (static_cast<int>(cells.size()) < column) cells.resize(column);
    return cells[column - 1];
}

// Unlike cellAt this never grows the grid, so const readers can ask about any address, including 0
// or ones past the used area.
const SheetBuilder::Cell* SheetBuilder::findCell(int row, int column) const {
    if (row < 1 || column < 1 || row > static_cast<int>(m_rows.size())) return nullptr;
    const auto& cells = m_rows[row - 1];
    if (column > static_cast<int>(cells.size())) return nullptr;
    return &cells[column - 1];
}

// Formats are only ever appended, so an id once handed out keeps meaning the same format. Equal
// formats share one id, which keeps the workbook's format list small.
int SheetBuilder::formatId(const CellFormat& format) {
    const auto it = std::find(m_formats.begin(), m_formats.end(), format);
    if (it != m_formats.end()) return static_cast<int>(it - m_formats.begin());
    m_formats.push_back(format);
    return static_cast<int>(m_formats.size()) - 1;
}

template <typename Change>
void SheetBuilder::changeFormat(const CellRange& range, Change change) {
    QHash<int, int> changed;  // old format id -> new one, worked out once per operation
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            Cell& cell = cellAt(r, c);
            auto it = changed.constFind(cell.formatId);
            if (it == changed.constEnd()) {
                CellFormat format = m_formats[cell.formatId];
                change(format);
                it = changed.insert(cell.formatId, formatId(format));
            }
            cell.formatId = *it;
        }
    }
}

void SheetBuilder::setText(int row, int column, const QString& text) {
    if (!check(row, column, "setText")) return;
    Cell& cell = cellAt(row, column);
    // Empty text turns the cell Empty but keeps its format id, so formatted blanks stay formatted.
    cell.kind = text.isEmpty() ? Kind::Empty : Kind::Text;
    cell.text = text;
    cell.number = 0;
}

void SheetBuilder::setValue(int row, int column, const QString& text) {
    if (!check(row, column, "setValue")) return;
    const Cell* existing = findCell(row, column);
    // A cell already formatted as text keeps a typed "007" as the string; elsewhere a string that
    // parses as a number, such as "1,200.50", is stored as 1200.5.
    const bool textFormat =
        existing && m_formats[existing->formatId].numberFormat == kTextNumberFormat;
    const auto number = textFormat ? std::nullopt : parseTypedNumber(text);
    if (number) {
        setNumber(row, column, *number);
    } else {
        setText(row, column, text);
    }
}

void SheetBuilder::setNumber(int row, int column, double value) {
    if (!check(row, column, "setNumber")) return;
    // NaN and infinities cannot be stored in the file, so they are refused and recorded as an
    // error.
    if (!std::isfinite(value)) {
        if (m_error.isEmpty()) m_error = QStringLiteral("setNumber: value is not a finite number");
        return;
    }
    Cell& cell = cellAt(row, column);
    cell.kind = Kind::Number;
    cell.number = value;
    cell.text.clear();
}

void SheetBuilder::setFormulaR1C1(int row, int column, const QString& formula) {
    if (!check(row, column, "setFormulaR1C1")) return;
    Cell& cell = cellAt(row, column);
    cell.kind = Kind::Formula;
    // The formula is stored as given, in R1C1; relative parts keep their meaning when copyRange
    // moves the cell, because they are only resolved against the cell at read and write time.
    cell.text = formula.startsWith(u'=') ? formula : u'=' + formula;
    cell.number = 0;
}

void SheetBuilder::merge(const CellRange& range) {
    // A one-cell merge is a no-op.
    if (!check(range, "merge") || range.isSingleCell()) return;
    CellRange merged = range;
    // Folding one overlap may reach a further merge, so repeat until nothing overlaps.
    bool grew = true;
    // Each overlapping merge is folded into a bounding box and removed, and the scan restarts,
    // because the larger box may now reach a merge already passed. With A1:B1 and D1:E1 present,
    // merging B1:D1 leaves the single merge A1:E1.
    while (grew) {
        grew = false;
        for (qsizetype i = 0; i < m_merges.size(); ++i) {
            if (!m_merges[i].intersects(merged)) continue;
            const CellRange& other = m_merges[i];
            merged = CellRange(std::min(merged.firstRow, other.firstRow),
                               std::min(merged.firstColumn, other.firstColumn),
                               std::max(merged.lastRow, other.lastRow),
                               std::max(merged.lastColumn, other.lastColumn));
            m_merges.removeAt(i);
            grew = true;
            break;
        }
    }
    m_merges.append(merged);
    cellAt(merged.lastRow, merged.lastColumn);  // the merge belongs to the used area
}

void SheetBuilder::setFontSize(const CellRange& range, double points) {
    if (!check(range, "setFontSize")) return;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too;
    // the same holds for row heights and column widths.
    if (!(points > 0 && points <= 409)) {
        if (m_error.isEmpty()) m_error = QStringLiteral("setFontSize: %1 points").arg(points);
        return;
    }
    changeFormat(range, [points](CellFormat& f) { f.fontSize = points; });
}

void SheetBuilder::setBold(const CellRange& range, bool bold) {
    if (!check(range, "setBold")) return;
    changeFormat(range, [bold](CellFormat& f) { f.bold = bold; });
}

void SheetBuilder::setAlignment(const CellRange& range, HorizontalAlignment alignment) {
    if (!check(range, "setAlignment")) return;
    changeFormat(range, [alignment](CellFormat& f) { f.alignment = alignment; });
}

void SheetBuilder::setThinBorders(const CellRange& range) {
    if (!check(range, "setThinBorders")) return;
    changeFormat(range, [](CellFormat& f) { f.thinBorders = true; });
}

void SheetBuilder::setFill(const CellRange& range, int windowsColour) {
    if (!check(range, "setFill")) return;
    const unsigned rgb = rgbFromWindowsColour(windowsColour);
    changeFormat(range, [rgb](CellFormat& f) { f.fillRgb = rgb; });
}

void SheetBuilder::setNumberFormat(const CellRange& range, const QString& numberFormat) {
    if (!check(range, "setNumberFormat")) return;
    // "General" in any case is stored as the empty format, so those cells share the default
    // format's id instead of creating a second one.
    const QString stored = numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0
                               ? QString()
                               : numberFormat;
    changeFormat(range, [&stored](CellFormat& f) { f.numberFormat = stored; });
}

void SheetBuilder::setRowHeight(int row, double points) {
    if (!check(row, 1, "setRowHeight")) return;
    if (!(points >= 0 && points <= 409)) {
        if (m_error.isEmpty()) m_error = QStringLiteral("setRowHeight: %1 points").arg(points);
        return;
    }
    // Heights are stored per row and written only for rows set here; 0 is allowed and counts as
    // unset when rowHeightPoints reads it back.
    m_rowHeights[row] = points;
}

void SheetBuilder::setColumnWidth(int column, double width) {
    if (!check(1, column, "setColumnWidth")) return;
    if (!(width >= 0 && width <= kMaxColumnWidth)) {
        if (m_error.isEmpty()) m_error = QStringLiteral("setColumnWidth: width %1").arg(width);
        return;
    }
    m_columnWidths[column] = width;
}

void SheetBuilder::copyRange(const CellRange& source, int row, int column) {
    // Both ranges are checked, so a target pushed off the sheet by the translation is refused and
    // recorded.
    const CellRange target = source.translated(row - source.firstRow, column - source.firstColumn);
    if (!check(source, "copyRange") || !check(target, "copyRange")) return;

    // The source is copied into a buffer before anything is written, so a target that overlaps the
    // source still receives the original contents.
    std::vector<Cell> buffer;
    buffer.reserve(static_cast<size_t>(source.rowCount()) * source.columnCount());
    for (int r = source.firstRow; r <= source.lastRow; ++r) {
        for (int c = source.firstColumn; c <= source.lastColumn; ++c) {
            const Cell* cell = findCell(r, c);
            buffer.push_back(cell ? *cell : Cell{});
        }
    }
    QList<CellRange> copiedMerges;
    for (const CellRange& m : std::as_const(m_merges)) {
        // Only merges wholly inside the source travel with it; merges that only partly overlap the
        // source are not copied.
        if (source.contains(m))
            copiedMerges.append(m.translated(target.firstRow - source.firstRow,
                                             target.firstColumn - source.firstColumn));
    }

    auto next = buffer.cbegin();
    for (int r = target.firstRow; r <= target.lastRow; ++r) {
        for (int c = target.firstColumn; c <= target.lastColumn; ++c) cellAt(r, c) = *next++;
    }
    // Merges touching the target are dropped first, so the copied merges do not overlap what was
    // there.
    m_merges.removeIf([&target](const CellRange& m) { return m.intersects(target); });
    m_merges.append(copiedMerges);
}

// Only cells hidden by a merge count as covered; the top-left cell of a merge shows the merged
// content.
bool SheetBuilder::isCovered(int row, int column) const {
    return std::any_of(m_merges.begin(), m_merges.end(), [row, column](const CellRange& m) {
        return m.contains(row, column) && !(row == m.firstRow && column == m.firstColumn);
    });
}

// State for one evaluation run. known caches values by cellKey, open is the stack of formulas
// being evaluated and is used to find cycles, and circular marks a run that met a cycle or too
// deep a chain.
struct SheetBuilder::Evaluation {
    QHash<long long, std::optional<double>> known;
    std::vector<long long> open;  // formulas whose value is being worked out
    bool circular = false;
};

std::optional<double> SheetBuilder::cellNumber(int row, int column, Evaluation& evaluation) const {
    // Deeper chains than this are left to the spreadsheet's own calculation on opening.
    constexpr size_t kMaxDepth = 256;
    // Text, empty and missing cells yield nullopt, and the evaluator callback reads them as 0.
    const Cell* cell = findCell(row, column);
    if (!cell) return std::nullopt;
    if (cell->kind == Kind::Number) return cell->number;
    if (cell->kind != Kind::Formula) return std::nullopt;
    const long long key = cellKey(row, column);
    if (const auto it = evaluation.known.constFind(key); it != evaluation.known.constEnd()) {
        return *it;
    }
    // A cell already on the stack is a cycle. For example, if A1 refers to B1 and B1 back to A1,
    // then reaching A1 a second time stops there.
    if (std::find(evaluation.open.begin(), evaluation.open.end(), key) != evaluation.open.end() ||
        evaluation.open.size() >= kMaxDepth) {
        evaluation.circular = true;
        return std::nullopt;
    }
    evaluation.open.push_back(key);
    // The formula is converted to A1 for this cell and evaluated with the sheet's current size.
    // Each cell it refers to is evaluated recursively through the same Evaluation.
    auto value = FormulaEvaluator::evaluate(
        R1C1Formula::toA1(cell->text, row, column),
        [this, &evaluation](int r, int c) { return cellNumber(r, c, evaluation).value_or(0); },
        rowCount(), columnCount());
    evaluation.open.pop_back();
    // A value that went through a circular reference (or too deep a chain) means nothing.
    if (evaluation.circular) {
        value.reset();
    } else {
        evaluation.known.insert(key, value);
    }
    // The flag is cleared once the outermost formula returns. Until then, every value worked out
    // in the run is dropped and not cached; afterwards, another top-level evaluation sharing this
    // Evaluation starts without the flag.
    if (evaluation.open.empty()) evaluation.circular = false;
    return value;
}

// Each call starts a fresh Evaluation, so nothing is cached between calls.
std::optional<double> SheetBuilder::numericValue(int row, int column) const {
    Evaluation evaluation;
    return cellNumber(row, column, evaluation);
}

QString SheetBuilder::formulaA1(int row, int column) const {
    const Cell* cell = findCell(row, column);
    if (!cell || cell->kind != Kind::Formula) return {};
    return R1C1Formula::toA1(cell->text, row, column);
}

// Cells never touched read as the default format.
CellFormat SheetBuilder::format(int row, int column) const {
    const Cell* cell = findCell(row, column);
    return cell ? m_formats[cell->formatId] : CellFormat{};
}

QString SheetBuilder::cellText(const Cell& cell, int row, int column,
                               Evaluation& evaluation) const {
    const QString& numberFormat = m_formats[cell.formatId].numberFormat;
    switch (cell.kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return cell.text;
        case Kind::Number:
            return NumberText::formatted(cell.number, numberFormat);
        case Kind::Formula: {
            const auto value = cellNumber(row, column, evaluation);
            // A formula whose value cannot be worked out is shown as 0 under the cell's number
            // format.
            return NumberText::formatted(value.value_or(0), numberFormat);
        }
    }
    return {};
}

QString SheetBuilder::displayText(int row, int column) const {
    const Cell* cell = findCell(row, column);
    // A cell hidden under a merge shows nothing, because only the merge's top-left cell is
    // displayed.
    if (!cell || isCovered(row, column)) return {};
    Evaluation evaluation;
    return cellText(*cell, row, column, evaluation);
}

int SheetBuilder::rowCount() const {
    return static_cast<int>(m_rows.size());
}

// Rows are ragged, so the column count is the length of the longest row.
int SheetBuilder::columnCount() const {
    size_t columns = 0;
    for (const auto& cells : m_rows) columns = std::max(columns, cells.size());
    return static_cast<int>(columns);
}

// 0 means no height was set; rowHeightPoints then uses 15.
double SheetBuilder::rowHeight(int row) const {
    const auto it = m_rowHeights.find(row);
    return it == m_rowHeights.end() ? 0 : it->second;
}

double SheetBuilder::columnWidth(int column) const {
    const auto it = m_columnWidths.find(column);
    return it == m_columnWidths.end() ? 0 : it->second;
}

double SheetBuilder::columnWidthPoints(int column) const {
    // A width counts characters of the default font's widest digit (7 pixels at 96 dpi) plus
    // 5 pixels of padding; a pixel is three quarters of a point.
    const double width = columnWidth(column) > 0 ? columnWidth(column) : 8.43;
    const double pixels = width < 1 ? width * 12 : std::trunc(width * 7 + 0.5) + 5;
    return pixels * 0.75;
}

double SheetBuilder::rowHeightPoints(int row) const {
    // Rows without a set height count as 15 points.
    return rowHeight(row) > 0 ? rowHeight(row) : 15;
}

void SheetBuilder::fitColumns() {
    // Cells under merges wider than one column are left out: a title across the sheet
    // would otherwise widen its first column alone.
    QHash<long long, bool> skipped;
    for (const CellRange& m : std::as_const(m_merges)) {
        for (int r = m.firstRow; r <= m.lastRow; ++r) {
            for (int c = m.firstColumn; c <= m.lastColumn; ++c) {
                const bool topLeft = r == m.firstRow && c == m.firstColumn;
                // A merge one column wide keeps its top-left cell, because that cell's text fits
                // in its own column. Every other covered cell is skipped.
                if (m.columnCount() > 1 || !topLeft) skipped.insert(cellKey(r, c), true);
            }
        }
    }
    std::map<int, double> widest;
    Evaluation evaluation;
    for (int r = 1; r <= rowCount(); ++r) {
        const auto& cells = m_rows[r - 1];
        for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
            const Cell& cell = cells[c - 1];
            if (cell.kind == Kind::Empty || skipped.contains(cellKey(r, c))) continue;
            // Formula cells are measured by the text of their computed value, and one Evaluation
            // is shared across the sheet so each formula is worked out once.
            const int units = TextWidth::of(cellText(cell, r, c, evaluation));
            if (units == 0) continue;
            const CellFormat& f = m_formats[cell.formatId];
            const double size = f.fontSize > 0 ? f.fontSize : kDefaultFontSize;
            // Character cells are measured at the default font; larger or bold type is wider.
            const double width = units * (size / kDefaultFontSize) * (f.bold ? 1.1 : 1.0) + 1.0;
            double& best = widest[c];
            best = std::max(best, width);
        }
    }
    for (const auto& [column, width] : widest) {
        // Widths are rounded up to quarter characters and capped at 255: 15.1 becomes 15.25. Only
        // measured columns are set; any width already set for those columns is replaced.
        m_columnWidths[column] = std::min(std::ceil(width * 4) / 4, kMaxColumnWidth);
    }
}

SaveOutcome SheetBuilder::save(const QString& path) const {
    // An empty path or a folder is refused before any file is touched.
    if (path.isEmpty()) return SaveOutcome::cannotCreate(QStringLiteral("no file name"));
    if (QFileInfo(path).isDir()) {
        return SaveOutcome::cannotCreate(QStringLiteral("%1 is a folder").arg(path));
    }
    // The workbook goes to a temporary file first; the chosen file is replaced only by a
    // complete workbook, and an existing one survives a failed export.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return SaveOutcome::cannotCreate(out.errorString());
    if (!app::PrivateFiles::restrictNew(out, path))
        return SaveOutcome::cannotCreate(out.errorString());
    // The pending error is checked only after the target opens, so an unwritable path is reported
    // as such first. Returning here without commit() leaves any existing file untouched.
    if (!m_error.isEmpty()) return SaveOutcome::writeFailed(m_error);

    QTemporaryDir scratch;
    if (!scratch.isValid()) return SaveOutcome::writeFailed(scratch.errorString());
    // libxlsxwriter writes to a named file, so the workbook is built inside the temporary folder
    // (removed when scratch goes out of scope) and its bytes are then copied into the save file.
    const QString written = scratch.filePath(QStringLiteral("sheet.xlsx"));
    QStringList truncated;
    const QString failure = writeWorkbook(written, truncated);
    if (!failure.isEmpty()) return SaveOutcome::writeFailed(failure);

    QFile in(written);
    if (!in.open(QIODevice::ReadOnly)) return SaveOutcome::writeFailed(in.errorString());
    const QByteArray bytes = in.readAll();
    // An empty workbook file is treated as a failed write, like a short write.
    if (bytes.isEmpty() || out.write(bytes) != bytes.size()) {
        return SaveOutcome::writeFailed(out.errorString());
    }
    if (!out.commit()) return SaveOutcome::writeFailed(out.errorString());
    SaveOutcome saved = SaveOutcome::saved();
    saved.truncatedCells = truncated;
    return saved;
}

QString SheetBuilder::writeWorkbook(const QString& path, QStringList& truncated) const {
    const QByteArray fileName = QFile::encodeName(path);
    // The library's own scratch files go to the same temporary folder, so they are removed along
    // with it.
    const QByteArray scratchDir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char*>(scratchDir.constData());
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) return QStringLiteral("cannot start the workbook");

    QString failure;
    // Keeps the first error with the step that caused it. It returns true on any error, so callers
    // can stop their loops.
    auto fail = [&failure](lxw_error error, const QString& where) {
        if (error != LXW_NO_ERROR && failure.isEmpty()) {
            failure = where + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
        }
        return error != LXW_NO_ERROR;
    };

    const QByteArray sheetName = m_sheetName.toUtf8();
    // The name goes through this class's own check first, then through the library's. An empty
    // name is passed as null, so the library picks its default name.
    if (!m_sheetName.isEmpty() && !isValidSheetName(m_sheetName)) {
        failure = QStringLiteral("sheet name \"%1\" is not allowed").arg(m_sheetName);
    } else if (!m_sheetName.isEmpty()) {
        fail(workbook_validate_sheet_name(workbook, sheetName.constData()),
             QStringLiteral("sheet name"));
    }
    lxw_worksheet* sheet = nullptr;
    if (failure.isEmpty()) {
        sheet = workbook_add_worksheet(workbook,
                                       m_sheetName.isEmpty() ? nullptr : sheetName.constData());
        if (!sheet) failure = QStringLiteral("cannot add the worksheet");
    }

    if (sheet) {
        std::vector<lxw_format*> formats(m_formats.size(), nullptr);
        std::vector<QByteArray> numberFormats(m_formats.size());
        // Library formats are made lazily, once per used id, and reused. Id 0 maps to null,
        // meaning no format.
        auto lxwFormat = [&](int id) -> lxw_format* {
            if (id == 0) return nullptr;
            if (formats[id]) return formats[id];
            const CellFormat& f = m_formats[id];
            lxw_format* format = workbook_add_format(workbook);
            if (f.fontSize > 0) format_set_font_size(format, f.fontSize);
            if (f.bold) format_set_bold(format);
            switch (f.alignment) {
                case HorizontalAlignment::General:
                    break;
                case HorizontalAlignment::Left:
                    format_set_align(format, LXW_ALIGN_LEFT);
                    break;
                case HorizontalAlignment::Centre:
                    format_set_align(format, LXW_ALIGN_CENTER);
                    break;
                case HorizontalAlignment::Right:
                    format_set_align(format, LXW_ALIGN_RIGHT);
                    break;
            }
            if (f.thinBorders) format_set_border(format, LXW_BORDER_THIN);
            if (f.fillRgb) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, static_cast<lxw_color_t>(*f.fillRgb));
            }
            if (f.numberFormat == kTextNumberFormat) {
                format_set_num_format_index(format, 49);  // the built-in text format
            } else if (!f.numberFormat.isEmpty()) {
                numberFormats[id] = f.numberFormat.toUtf8();
                format_set_num_format(format, numberFormats[id].constData());
            }
            formats[id] = format;
            return format;
        };

        // The library counts rows and columns from 0, and this class counts them from 1, hence
        // each "- 1".
        for (const auto& [column, width] : m_columnWidths) {
            if (fail(worksheet_set_column(sheet, column - 1, column - 1, width, nullptr),
                     QStringLiteral("width")))
                break;
        }
        for (const auto& [row, height] : m_rowHeights) {
            if (fail(worksheet_set_row(sheet, row - 1, height, nullptr), QStringLiteral("height")))
                break;
        }

        if (failure.isEmpty()) {
            const PrintSetup& print = m_print;
            if (print.landscape) worksheet_set_landscape(sheet);
            if (print.paper > 0) worksheet_set_paper(sheet, static_cast<uint8_t>(print.paper));
            if (print.fitToWidth) worksheet_fit_to_pages(sheet, 1, 0);
            // The repeated block runs from the first row to the later of the two, so a last row of
            // 0 or an earlier one repeats the first row alone.
            if (print.repeatFirstRow > 0)
                fail(worksheet_repeat_rows(sheet, print.repeatFirstRow - 1,
                                           std::max(print.repeatFirstRow, print.repeatLastRow) - 1),
                     QStringLiteral("repeated rows"));
            if (!print.pageBreaks.empty()) {
                std::vector<lxw_row_t> breaks;
                // A break at row 1 would become 0, which ends the list the library reads, so such
                // breaks are skipped. The count stays within the format's limit.
                for (int row : print.pageBreaks)
                    if (row > 1 && int(breaks.size()) < PrintSetup::kMaxPageBreaks)
                        breaks.push_back(lxw_row_t(row - 1));
                // The list the library reads is ended by a 0 entry.
                breaks.push_back(0);
                fail(worksheet_set_h_pagebreaks(sheet, breaks.data()), QStringLiteral("page breaks"));
            }
        }

        Evaluation evaluation;
        QHash<long long, bool> covered;
        for (const CellRange& m : m_merges) {
            const Cell* topLeft = findCell(m.firstRow, m.firstColumn);
            // The merge is written with empty text and the top-left cell's format; the cell loop
            // below then writes the top-left content into it.
            if (fail(worksheet_merge_range(sheet, m.firstRow - 1, m.firstColumn - 1, m.lastRow - 1,
                                           m.lastColumn - 1, "",
                                           lxwFormat(topLeft ? topLeft->formatId : 0)),
                     QStringLiteral("merge"))) {
                break;
            }
            for (int r = m.firstRow; r <= m.lastRow; ++r) {
                for (int c = m.firstColumn; c <= m.lastColumn; ++c) {
                    // Covered cells are recorded so the cell loop writes them as blanks rather
                    // than their own content.
                    if (r != m.firstRow || c != m.firstColumn) covered.insert(cellKey(r, c), true);
                }
            }
        }

        for (int r = 1; r <= rowCount() && failure.isEmpty(); ++r) {
            const auto& cells = m_rows[r - 1];
            for (int c = 1; c <= static_cast<int>(cells.size()); ++c) {
                const Cell& cell = cells[c - 1];
                lxw_format* format = lxwFormat(cell.formatId);
                const lxw_row_t row = r - 1;
                const lxw_col_t column = c - 1;
                lxw_error error = LXW_NO_ERROR;
                // An empty or covered cell with the default format is not written at all; one with
                // a format is written as a formatted blank.
                if (cell.kind == Kind::Empty || covered.contains(cellKey(r, c))) {
                    if (format) error = worksheet_write_blank(sheet, row, column, format);
                } else if (cell.kind == Kind::Text) {
                    bool cut = false;
                    const QString text = storedText(cell.text, cut);
                    if (cut) truncated.append(CellAddress::name(r, c));
                    error = worksheet_write_string(sheet, row, column, text.toUtf8().constData(),
                                                   format);
                } else if (cell.kind == Kind::Number) {
                    error = worksheet_write_number(sheet, row, column, cell.number, format);
                } else {
                    const QByteArray formula = R1C1Formula::toA1(cell.text, r, c).toUtf8();
                    // The value worked out here is stored as the formula's cached result, 0 when
                    // it cannot be computed, so readers that do not recalculate still see a
                    // number.
                    error =
                        worksheet_write_formula_num(sheet, row, column, formula.constData(), format,
                                                    cellNumber(r, c, evaluation).value_or(0));
                }
                // This leaves only the column loop; the row loop stops through its failure test.
                if (fail(error, CellAddress::name(r, c))) break;
            }
        }
    }

    // The workbook is closed in every case so that its memory and scratch files go.
    const lxw_error closed = workbook_close(workbook);
    // A failure in closing, which writes the file, is reported only when nothing failed before it.
    if (failure.isEmpty()) fail(closed, QStringLiteral("closing the workbook"));
    return failure;
}

}  // namespace zelta::exchange
