/*
 * Evaluates an A1 formula by recursive descent. expression handles + and -, term handles * and /,
 * and factor handles signs, parentheses, numbers, SUM calls and single cell references, so * and /
 * bind tighter than + and -, and a sign binds tighter than both. One Parser lives for one evaluate
 * call and keeps a single read position that every method advances; methods that look ahead save
 * the position and restore it. Cell values come from the caller's callback.
 */
#include "exchange/FormulaEvaluator.h"

#include <algorithm>
#include <cmath>

#include "exchange/CellAddress.h"

namespace zelta::exchange {

namespace {

class Parser {
  public:
    Parser(const QString& text, const FormulaEvaluator::CellValue& cellValue, int lastRow,
           int lastColumn)
        : m_text(text), m_cellValue(cellValue), m_lastRow(lastRow), m_lastColumn(lastColumn) {}

    // A leading = is optional. The result counts only when the whole text was consumed and is
    // finite: "2 3" stops after 2 and is refused, and 1e308*10 overflows to infinity and is
    // refused too.
    std::optional<double> run() {
        skipSpaces();
        if (peek() == u'=') ++m_pos;
        auto value = expression();
        skipSpaces();
        if (!value || m_pos != m_text.size() || !std::isfinite(*value)) return std::nullopt;
        return value;
    }

  private:
    QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }
    void skipSpaces() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) ++m_pos;
    }

    std::optional<double> expression() {
        auto value = term();
        while (value) {
            skipSpaces();
            const QChar op = peek();
            if (op != u'+' && op != u'-') break;
            ++m_pos;
            const auto rhs = term();
            if (!rhs) return std::nullopt;
            *value = op == u'+' ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

    std::optional<double> term() {
        auto value = factor();
        while (value) {
            skipSpaces();
            const QChar op = peek();
            if (op != u'*' && op != u'/') break;
            ++m_pos;
            const auto rhs = factor();
            // A zero divisor ends the whole evaluation with nullopt rather than yielding an
            // infinity.
            if (!rhs || (op == u'/' && *rhs == 0)) return std::nullopt;
            *value = op == u'*' ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    std::optional<double> factor() {
        skipSpaces();
        const QChar ch = peek();
        // A sign applies to a single factor, so -2*3 is (-2)*3 and --1 is 1.
        if (ch == u'-' || ch == u'+') {
            ++m_pos;
            const auto value = factor();
            if (!value) return std::nullopt;
            return ch == u'-' ? -*value : *value;
        }
        if (ch == u'(') {
            ++m_pos;
            const auto value = expression();
            skipSpaces();
            if (!value || peek() != u')') return std::nullopt;
            ++m_pos;
            return value;
        }
        if (ch.isDigit() || ch == u'.') return number();
        const qsizetype start = m_pos;
        const QString word = name();
        if (word.isEmpty()) return std::nullopt;
        skipSpaces();
        // Only SUM may be called; any other name before a parenthesis refuses the formula.
        if (peek() == u'(') {
            if (word.compare(QLatin1String("SUM"), Qt::CaseInsensitive) != 0) return std::nullopt;
            ++m_pos;
            return sumArguments();
        }
        // Outside SUM the name is read again as one cell reference with ranges refused, so A1:B2
        // standing alone gives nullopt.
        m_pos = start;
        return rangeSum(false);
    }

    std::optional<double> number() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.')) {
            ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'E' || m_text[m_pos] == u'e')) {
            ++m_pos;
            if (peek() == u'+' || peek() == u'-') ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit()) ++m_pos;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    // Letters, digits and $ signs: a function name or a cell name.
    QString name() {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() &&
               ((m_text[m_pos].isLetterOrNumber() && m_text[m_pos].unicode() < 128) ||
                m_text[m_pos] == u'$')) {
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    // SUM() with no arguments is 0. Each argument is added to the total and must be followed by a
    // comma or the closing parenthesis, so a range argument such as A1:B2*2 is refused.
    std::optional<double> sumArguments() {
        double total = 0;
        skipSpaces();
        if (peek() == u')') {
            ++m_pos;
            return total;
        }
        for (;;) {
            skipSpaces();
            const QChar ch = peek();
            std::optional<double> value;
            if (ch.isLetter() || ch == u'$') {
                const qsizetype start = m_pos;
                const QString word = name();
                skipSpaces();
                // Peeks at the name and rewinds, so the chosen branch parses the argument from its
                // start.
                const bool isFunction = peek() == u'(';
                m_pos = start;
                value = isFunction ? expression() : rangeSumOrExpression();
            } else {
                value = expression();
            }
            if (!value) return std::nullopt;
            total += *value;
            skipSpaces();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u')') {
                ++m_pos;
                return total;
            }
            return std::nullopt;
        }
    }

    // Inside SUM a range counts as the sum of its cells; a lone reference may still be part
    // of a larger expression ("A1*2").
    std::optional<double> rangeSumOrExpression() {
        const qsizetype start = m_pos;
        name();
        skipSpaces();
        const bool isRange = peek() == u':';
        m_pos = start;
        return isRange ? rangeSum(true) : expression();
    }

    std::optional<double> rangeSum(bool allowRange) {
        const auto first = CellAddress::parse(name());
        if (!first) return std::nullopt;
        auto last = first;
        skipSpaces();
        if (peek() == u':') {
            if (!allowRange) return std::nullopt;
            ++m_pos;
            skipSpaces();
            last = CellAddress::parse(name());
            if (!last) return std::nullopt;
        }
        // Corners are ordered, so B3:A1 sums the same cells as A1:B3. The far edges are cut at the
        // last row and column in use: with lastRow 10, A1:A1048576 reads only rows 1 to 10, and a
        // range starting below row 10 sums to 0.
        const int r1 = std::min(first->row, last->row);
        const int r2 = std::min(std::max(first->row, last->row), m_lastRow);
        const int c1 = std::min(first->column, last->column);
        const int c2 = std::min(std::max(first->column, last->column), m_lastColumn);
        double total = 0;
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) total += m_cellValue(r, c);
        }
        return total;
    }

    // Held by reference, so the Parser must not outlive the text and callback; evaluate meets this
    // by using it only as a temporary.
    const QString& m_text;
    const FormulaEvaluator::CellValue& m_cellValue;
    const int m_lastRow;
    const int m_lastColumn;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<double> FormulaEvaluator::evaluate(const QString& a1Formula,
                                                 const CellValue& cellValue, int lastRow,
                                                 int lastColumn) {
    return Parser(a1Formula, cellValue, lastRow, lastColumn).run();
}

}  // namespace zelta::exchange
