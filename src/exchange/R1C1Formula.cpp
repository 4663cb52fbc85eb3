/*
 * Rewrites an R1C1 formula into A1 notation in one left-to-right pass. Text inside double quotes
 * or apostrophes is copied unchanged. Anywhere else, readReference tries to read a reference at
 * each position, using readPart for the row and column parts, and resolves relative parts against
 * the formula's own cell. A following colon and second reference make a range, whose corners are
 * put in order. Every other character is copied upper-cased.
 */
#include "exchange/R1C1Formula.h"

#include <optional>
#include <utility>

#include "exchange/CellAddress.h"

namespace zelta::exchange {

namespace {

// A letter, digit, underscore, dot or backslash just before an R, or just after the column part,
// means the R or C belongs to a longer name and is not a reference.
bool isNameChar(QChar ch) {
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'\\';
}

// One row or column part; the default, relative with offset 0, stands for an empty part such as
// the bare R in "RC[3]".
struct Part {
    bool absolute = false;
    int value = 0;  // absolute: the row or column; relative: the offset
};

// Reads the part after an R or a C: "[-5]", "[3]", "12" or nothing.
std::optional<Part> readPart(const QString& text, qsizetype& i) {
    Part part;
    // The bracketed form needs 1 to 7 ASCII digits after an optional sign, then a closing bracket;
    // otherwise the whole candidate is rejected and the R is copied as text. The 7-digit cap keeps
    // toInt within int.
    if (i < text.size() && text[i] == u'[') {
        qsizetype j = i + 1;
        const qsizetype numberStart = j;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+')) ++j;
        const qsizetype digitsStart = j;
        while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128) ++j;
        if (j == digitsStart || j - digitsStart > 7 || j >= text.size() || text[j] != u']') {
            return std::nullopt;
        }
        part.value = text.mid(numberStart, j - numberStart).toInt();
        i = j + 1;
        return part;
    }
    // Without brackets, plain digits make an absolute part. No digits at all leaves the relative
    // offset 0, so "C" alone means the formula's own column.
    const qsizetype digitsStart = i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) ++i;
    if (i > digitsStart) {
        if (i - digitsStart > 7) return std::nullopt;
        part.absolute = true;
        part.value = text.mid(digitsStart, i - digitsStart).toInt();
    }
    return part;
}

struct Reference {
    int row = 0;
    bool absoluteRow = false;
    int column = 0;
    bool absoluteColumn = false;
    // toA1 moves its index to end - 1, because its loop increments past the reference.
    qsizetype end = 0;  // index after the reference

    bool isValid() const { return CellAddress::isValid(row, column); }
    QString a1() const {
        return isValid() ? CellAddress::name(row, column, absoluteRow, absoluteColumn)
                         : QStringLiteral("#REF!");
    }
};

// An R1C1 reference starting at `i` ("R[-1]C", "R5C2", "RC[3]"), resolved against the
// formula's own cell.
std::optional<Reference> readReference(const QString& text, qsizetype i, int row, int column) {
    // Both cases of R and C are accepted, since the formulas may be typed in lower case
    // ("r[-1]c").
    if (i >= text.size() || (text[i] != u'R' && text[i] != u'r')) return std::nullopt;
    if (i > 0 && isNameChar(text[i - 1])) return std::nullopt;
    qsizetype j = i + 1;
    const auto rowPart = readPart(text, j);
    if (!rowPart || j >= text.size() || (text[j] != u'C' && text[j] != u'c')) return std::nullopt;
    ++j;
    const auto columnPart = readPart(text, j);
    if (!columnPart) return std::nullopt;
    // "RC" must not be the start of a longer name or a function.
    if (j < text.size() && (isNameChar(text[j]) || text[j] == u'(')) return std::nullopt;
    Reference ref;
    ref.absoluteRow = rowPart->absolute;
    // In row 8, "R[-1]" resolves to row 7 and "R5" to row 5 with the $ flag; a result outside the
    // sheet later prints #REF! through a1().
    ref.row = rowPart->absolute ? rowPart->value : row + rowPart->value;
    ref.absoluteColumn = columnPart->absolute;
    ref.column = columnPart->absolute ? columnPart->value : column + columnPart->value;
    ref.end = j;
    return ref;
}

}  // namespace

QString R1C1Formula::toA1(const QString& formula, int row, int column) {
    QString out;
    out.reserve(formula.size() + 8);
    QChar quote;  // '"' inside text, '\'' inside a quoted sheet name
    for (qsizetype i = 0; i < formula.size(); ++i) {
        const QChar ch = formula[i];
        // Inside quotes, a doubled quote character is an escaped quote and does not end the quoted
        // part, so both copies go out as they are.
        if (!quote.isNull()) {
            out += ch;
            if (ch == quote) {
                if (i + 1 < formula.size() && formula[i + 1] == quote) {
                    out += formula[++i];
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (ch == u'"' || ch == u'\'') {
            quote = ch;
            out += ch;
            continue;
        }
        // A reference is taken before upper-casing, so its letters are replaced by the A1 form and
        // never copied.
        if (auto first = readReference(formula, i, row, column)) {
            i = first->end - 1;
            const qsizetype colon = first->end;
            // The second reference is only tried right after a colon; "R1C1:" followed by anything
            // else leaves the colon to be copied as a plain character.
            auto second = colon < formula.size() && formula[colon] == u':'
                              ? readReference(formula, colon + 1, row, column)
                              : std::nullopt;
            if (second) {
                // A range is written top-left to bottom-right, as the spreadsheet keeps it
                // ("R[-1]C:R[-3]C" in row 8 is E5:E7).
                if (first->row > second->row) {
                    // The absolute flag moves with its coordinate, so a swapped corner keeps its
                    // own $ marks.
                    std::swap(first->row, second->row);
                    std::swap(first->absoluteRow, second->absoluteRow);
                }
                if (first->column > second->column) {
                    std::swap(first->column, second->column);
                    std::swap(first->absoluteColumn, second->absoluteColumn);
                }
                out += first->a1() + u':' + second->a1();
                i = second->end - 1;
            } else {
                out += first->a1();
            }
            continue;
        }
        // Function names, sheet names outside quotes and other plain words are upper-cased here.
        out += ch.toUpper();
    }
    return out;
}

}  // namespace zelta::exchange
