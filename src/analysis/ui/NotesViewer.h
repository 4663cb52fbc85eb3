#pragma once

#include <QDialog>

#include "db/Database.h"

class QTableWidget;

namespace zelta::analysis {

// "绩效信息跟踪" read-only: the performance notes of one table, with no add, delete, save,
// cancel or confirm commands; a double click shows a note's whole text. A stand-in for the
// evaluation windows' notes window in its read-only mode.
class NotesViewer : public QDialog {
    Q_OBJECT

  public:
    NotesViewer(db::Database& db, qint64 etId, QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }

  private:
    QTableWidget* grid_;
};

void ShowNotesReadOnly(db::Database& db, qint64 etId, QWidget* parent);

}  // namespace zelta::analysis
