#pragma once

#include <QIODevice>
#include <memory>

namespace zelta::exchange {

// The bytes of an XML part on their way to QXmlStreamReader, measured before the reader holds
// them. QXmlStreamReader keeps a whole text, tag (with its attributes) or comment in memory
// before it answers with it, and spends time on every element however empty, so a crafted
// part of a few hundred kilobytes packed could take gigabytes or seconds. Here every run of
// text or white space, every tag, comment, CDATA section and declaration is counted as its
// bytes pass, and so are the elements; past a limit reading fails (read() answers -1) and
// refusal() says which limit it was.
class XmlPartGuard : public QIODevice {
  public:
    enum class Refusal { None, LongRun, ManyElements };

    // `maxSize` is the limit the source holds the unpacked part to, for the message.
    XmlPartGuard(std::unique_ptr<QIODevice> source, qint64 maxSize, qint64 maxRun,
                 qint64 maxElements);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    Refusal refusal() const { return m_refusal; }
    qint64 elements() const { return m_elements; }
    qint64 maxElements() const { return m_maxElements; }
    qint64 maxSize() const { return m_maxSize; }
    // The device that stopped the reading, when it was the source: its own errorString().
    QIODevice& source() const { return *m_source; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    enum class State { Text, Open, Bang, Tag, Quoted, Instruction, Comment, CData };
    // Scans `n` bytes; false when they pass a limit.
    bool scan(const char* p, qint64 n);
    bool refuse(Refusal why);

    std::unique_ptr<QIODevice> m_source;
    const qint64 m_maxSize;
    const qint64 m_maxRun;
    const qint64 m_maxElements;
    State m_state = State::Text;
    char m_quote = 0;
    int m_prefix = 0;  // characters of "--" or "[CDATA[" matched after "<!"
    bool m_cdataPrefix = false;
    int m_closing = 0;  // characters of the closing "-->", "]]>" or "?>" matched
    qint64 m_run = 0;   // bytes of the current run of text or markup
    qint64 m_elements = 0;
    Refusal m_refusal = Refusal::None;
};

}  // namespace zelta::exchange
