#pragma once

#include <QString>

namespace zelta::exchange {

// Widths of cell text in character cells: a Chinese, Japanese or Korean character, or a
// full-width form, takes two; combining marks and controls take none.
class TextWidth {
  public:
    static bool isWide(char32_t codePoint);
    // The width of the widest line of `text`.
    static int of(const QString& text);
};

}  // namespace zelta::exchange
