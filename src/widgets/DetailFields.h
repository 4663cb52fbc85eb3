#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zelta::widgets {

// The pieces the unit and post panels share.
QLineEdit* readOnlyName(QWidget* parent);  // grey: names change only on the tree
// Shows a box the user cannot edit (a computed total, a creator) grey on the window's colour,
// so it is not taken for an empty field to fill in.
void showReadOnly(QLineEdit* box);
// After a form is filled: every one-line box not being typed in shows the start of its text
// (setText leaves the cursor, and so the view, at the end of a long text).
void showTextStarts(QWidget* form);
QPlainTextEdit* memoBox(QWidget* parent);  // a multi-line field
void addMemoRow(QGridLayout* grid, int row, const QString& label, QPlainTextEdit* box);

}  // namespace zelta::widgets
