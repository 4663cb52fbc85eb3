#include "exchange/TextWidth.h"

#include <QChar>
#include <QList>
#include <algorithm>

namespace zelta::exchange {

bool TextWidth::isWide(char32_t c) {
    // East Asian Wide and Fullwidth blocks.
    return (c >= 0x1100 && c <= 0x115F) ||    // Hangul Jamo initials
           (c >= 0x2E80 && c <= 0x303E) ||    // CJK radicals, punctuation
           (c >= 0x3041 && c <= 0x33FF) ||    // kana, bopomofo, CJK compatibility
           (c >= 0x3400 && c <= 0x4DBF) ||    // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // CJK unified ideographs
           (c >= 0xA000 && c <= 0xA4CF) ||    // Yi
           (c >= 0xAC00 && c <= 0xD7A3) ||    // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||    // CJK compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFF60) ||    // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6) ||    // full-width signs
           (c >= 0x1F300 && c <= 0x1F64F) ||  // pictographs
           (c >= 0x20000 && c <= 0x3FFFD);    // CJK extensions B and later
}

int TextWidth::of(const QString& text) {
    int widest = 0;
    int line = 0;
    for (char32_t c : text.toUcs4()) {
        if (c == u'\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
            category == QChar::Other_Control || category == QChar::Other_Format) {
            continue;
        }
        line += isWide(c) ? 2 : 1;
    }
    return std::max(widest, line);
}

}  // namespace zelta::exchange
