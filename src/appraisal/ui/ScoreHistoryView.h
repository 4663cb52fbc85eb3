#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "appraisal/ScoreHistory.h"
#include "db/Database.h"

class QPushButton;
class QTableWidget;

namespace zelta::appraisal {

// "修改记录": the score history of one table or one object, oldest first, read-only (the
// history cannot be changed from the program). It stays open beside the window it came from.
class ScoreHistoryView : public QDialog {
    Q_OBJECT

  public:
    enum Column {
        ColTime,
        ColUser,
        ColKind,
        ColTable,
        ColItem,
        ColOld,
        ColNew,
        ColMemo,
        ColumnCount
    };

    ScoreHistoryView(const std::vector<ScoreHistoryRow>& rows, const QString& caption,
                     QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }

    // A "修改记录" button for `window`: it shows the history of the table (or the object)
    // `current` returns, or asks to open one first when it returns 0.
    static QPushButton* tableButton(QWidget* window, db::Database& db,
                                    std::function<qint64()> current);
    static QPushButton* objectButton(QWidget* window, db::Database& db,
                                     std::function<qint64()> current);

  private:
    QTableWidget* grid_;
};

}  // namespace zelta::appraisal
