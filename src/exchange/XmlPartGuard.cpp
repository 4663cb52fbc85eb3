/*
 * A QIODevice placed between a part's unpacking stream and QXmlStreamReader. readData pulls bytes
 * from the source and hands them to scan, a small state machine over the lexical shape of XML that
 * counts the bytes of the current run of text or markup and counts the elements opened. Its state
 * lives in the members, so a run split across reads keeps counting where it left off. Once a limit
 * is passed, refuse records the reason and the error text, and every later read fails.
 */
#include "exchange/XmlPartGuard.h"

#include <cstring>

namespace zelta::exchange {

XmlPartGuard::XmlPartGuard(std::unique_ptr<QIODevice> source, qint64 maxSize, qint64 maxRun,
                           qint64 maxElements)
    : m_source(std::move(source)),
      m_maxSize(maxSize),
      m_maxRun(maxRun),
      m_maxElements(maxElements) {
    // Opened at construction, so it can be handed to a reader at once.
    open(QIODevice::ReadOnly);
}

bool XmlPartGuard::atEnd() const {
    // At its end only once the source is exhausted (or reading was refused) and QIODevice holds no
    // buffered bytes.
    return (m_refusal != Refusal::None || m_source->atEnd()) && QIODevice::atEnd();
}

qint64 XmlPartGuard::readData(char* data, qint64 maxSize) {
    // A refusal is final: every read after it fails, without reading the source again.
    if (m_refusal != Refusal::None) return -1;
    const qint64 n = m_source->read(data, maxSize);
    if (n < 0) {
        // The source's reason is kept so partFailure can tell a stop by the user, or a part past
        // its size limit, from damaged data.
        setErrorString(m_source->errorString());
        return -1;
    }
    // Bytes are scanned before they are returned, so a read that passes a limit never reaches the
    // reader.
    if (n > 0 && !scan(data, n)) return -1;
    return n;
}

bool XmlPartGuard::refuse(Refusal why) {
    m_refusal = why;
    setErrorString(
        why == Refusal::LongRun
            ? QStringLiteral("a run of text or markup longer than %1 bytes").arg(m_maxRun)
            : QStringLiteral("more than %1 elements").arg(m_maxElements));
    return false;
}

bool XmlPartGuard::scan(const char* p, qint64 n) {
    static constexpr char kComment[] = "--";
    static constexpr char kCData[] = "[CDATA[";
    const char* const end = p + n;
    // Each case consumes at least one byte or moves p to the end, so the loop always finishes.
    while (p < end) {
        if (m_state == State::Text) {
            // Text and white space run on to the next '<'; most of a part's bytes pass here.
            const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
            const char* stop = lt ? static_cast<const char*>(lt) : end;
            // m_run carries over between calls, so text split over several reads is measured as
            // one run.
            m_run += stop - p;
            if (m_run > m_maxRun) return refuse(Refusal::LongRun);
            p = stop;
            if (p == end) break;
            // The '<' starts a markup run and counts as its first byte.
            m_state = State::Open;
            m_run = 1;
            ++p;
            continue;
        }
        const char c = *p++;
        // Every byte of markup counts toward the current run.
        if (++m_run > m_maxRun) return refuse(Refusal::LongRun);
        switch (m_state) {
            case State::Text:
                break;
            case State::Open:
                // An end tag is not counted as an element; only start (and empty) tags are.
                if (c == '/') {
                    m_state = State::Tag;
                } else if (c == '?') {
                    m_state = State::Instruction;
                    m_closing = 0;
                } else if (c == '!') {
                    m_state = State::Bang;
                    m_prefix = 0;
                } else {
                    if (++m_elements > m_maxElements) return refuse(Refusal::ManyElements);
                    m_state = State::Tag;
                    // Steps back, and takes the byte off the run, so Tag reads this byte again
                    // without counting it twice.
                    --p;  // the name's first character, or an early '>'
                    --m_run;
                }
                break;
            case State::Bang: {
                // "<!--" opens a comment, "<![CDATA[" a CDATA section; anything else is a
                // declaration, read like a tag.
                if (m_prefix == 0) m_cdataPrefix = c == '[';
                const char* wanted = m_cdataPrefix ? kCData : kComment;
                const int length = m_cdataPrefix ? 7 : 2;
                if (c == wanted[m_prefix]) {
                    if (++m_prefix == length) {
                        m_state = m_cdataPrefix ? State::CData : State::Comment;
                        m_closing = 0;
                    }
                } else {
                    // A mismatch, as in "<!DOCTYPE", is read as a tag from the byte that did not
                    // match.
                    m_state = State::Tag;
                    --p;
                    --m_run;
                }
                break;
            }
            case State::Tag:
                // Inside quotes a '>' does not end the tag, e.g. a="x>y".
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = State::Quoted;
                } else if (c == '>') {
                    m_state = State::Text;
                    m_run = 0;
                } else if (c == '<') {
                    // A declaration inside a document type, or a broken tag: a fresh run.
                    m_state = State::Open;
                    m_run = 1;
                }
                break;
            case State::Quoted:
                if (c == m_quote) m_state = State::Tag;
                break;
            case State::Instruction:
                // m_closing is 1 only when the previous byte was '?', so only "?>" ends the
                // instruction.
                if (c == '>' && m_closing == 1) {
                    m_state = State::Text;
                    m_run = 0;
                } else {
                    m_closing = c == '?' ? 1 : 0;
                }
                break;
            case State::Comment:
            case State::CData: {
                const char dash = m_state == State::Comment ? '-' : ']';
                // Two or more dashes (or ']') just before '>' end the section, so "--->" ends a
                // comment as well.
                if (c == '>' && m_closing >= 2) {
                    m_state = State::Text;
                    m_run = 0;
                } else {
                    m_closing = c == dash ? m_closing + 1 : 0;
                }
                break;
            }
        }
    }
    return true;
}

}  // namespace zelta::exchange
