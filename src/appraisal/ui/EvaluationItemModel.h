#pragma once

#include <QAbstractTableModel>
#include <map>
#include <vector>

#include "appraisal/EvaluationTables.h"

namespace zelta::appraisal {

// The items of the open table in a scoring grid. The evaluator's own score column is edited
// in place; a score outside the table's scale is refused when typed and never kept (the model
// says why through scoreRefused and shows nothing itself: the grid is still inside its commit
// then). Edits stay pending until the window saves them.
class EvaluationItemModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        ColContent,
        ColWeight,
        ColOwnScore,
        ColOwnPoints,
        ColOtherScore,
        ColOtherPoints,
        ColScales,
        ColumnCount
    };

    explicit EvaluationItemModel(EvaluatorRole role, QObject* parent = nullptr);

    void load(std::vector<EvalItem> items, double fullScore);
    void clear();
    void setScoringOpen(bool open);
    bool isScoringOpen() const { return open_; }

    bool hasPendingScores() const { return !pending_.empty(); }
    std::vector<ScoreEdit> pendingScores() const;
    // Puts scores typed before a reload back as pending, on the items the table still has
    // (while it can be scored).
    void keepPending(const std::vector<ScoreEdit>& scores);
    double ownPointSum() const;
    double otherPointSum() const;
    const std::vector<EvalItem>& items() const { return items_; }
    qint64 itemId(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    void changed();
    // A typed score of `row` was not taken; `reason` is the text to show the user.
    void scoreRefused(int row, const QString& reason);

  private:
    std::optional<double> ownScore(const EvalItem& it) const;
    double ownPoints(const EvalItem& it) const;

    EvaluatorRole role_;
    std::vector<EvalItem> items_;
    std::map<qint64, double> pending_;  // ED_ID -> new own score
    double fullScore_ = 0;
    bool open_ = true;
};

}  // namespace zelta::appraisal
