#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zelta::org {

// The pieces the unit and post panels share.
QLineEdit* readOnlyName(QWidget* parent);   // grey: names change only on the tree
QPlainTextEdit* memoBox(QWidget* parent);   // a multi-line field
void addMemoRow(QGridLayout* grid, int row, const QString& label, QPlainTextEdit* box);

}  // namespace zelta::org
