#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "exchange/SheetGrid.h"

// Failures show text, not the bytes of the string object.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace zelta::exchange::test {

inline QString fixturePath(const QString& name) {
    return QStringLiteral(ZELTA_FIXTURES_DIR "/exchange/") + name;
}

using Rows = std::vector<QStringList>;

// Compares a read sheet with the expected rows cell for cell, including its size.
inline void expectGrid(const SheetGrid& grid, const Rows& expected, int columnCount) {
    EXPECT_EQ(grid.rowCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(grid.columnCount(), columnCount);
    for (int r = 1; r <= static_cast<int>(expected.size()); ++r) {
        for (int c = 1; c <= columnCount; ++c) {
            const QStringList& row = expected[r - 1];
            const QString want = c <= row.size() ? row[c - 1] : QString();
            EXPECT_EQ(grid.cell(r, c).toStdString(), want.toStdString())
                << "cell row " << r << ", column " << c;
        }
    }
}

}  // namespace zelta::exchange::test
