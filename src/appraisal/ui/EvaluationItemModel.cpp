/*
 * Presents the items of one evaluation table as a seven-column grid in which the evaluator's own
 * score column can be typed into while scoring is open. load replaces the items and the table's
 * full score and drops every pending edit. setData checks a typed score and keeps it in pending_,
 * keyed by item id, unless it equals the stored score. ownScore and ownPoints read pending_ first
 * and fall back to the stored values for the model's role, so the display, the point sums and
 * pendingScores all see the same unsaved state. keepPending puts edits back after a reload, and
 * changed tells the owner to refresh its sums and buttons.
 */
#include "appraisal/ui/EvaluationItemModel.h"

#include <QColor>

namespace zelta::appraisal {

EvaluationItemModel::EvaluationItemModel(EvaluatorRole role, QObject* parent)
    : QAbstractTableModel(parent), role_(role) {}

// Resets the whole model so attached views drop their indexes. pending_ is cleared inside the
// reset, so no edit keyed by an id of the previous table survives into the new one.
void EvaluationItemModel::load(std::vector<EvalItem> items, double fullScore) {
    beginResetModel();
    items_ = std::move(items);
    fullScore_ = fullScore;
    pending_.clear();
    endResetModel();
    emit changed();
}

// An edit is added back only while scoring is open, only when its item id is still among the
// items, and only when it differs from the freshly loaded stored score for this role. For example,
// an edit of 80 on an item now stored as 80 is dropped. With duplicate ids in scores, the last
// differing value wins.
void EvaluationItemModel::keepPending(const std::vector<ScoreEdit>& scores) {
    if (!open_) return;
    for (const ScoreEdit& e : scores)
        for (const EvalItem& it : items_)
            if (it.edId == e.edId &&
                (role_ == EvaluatorRole::Self ? it.selfRight : it.adminRight) != e.score)
                pending_[e.edId] = e.score;
    // Repaints the whole grid, because any row's score, points and colour may have changed. It is
    // skipped on an empty model, where index(0, 0) would not be valid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit changed();
}

// Loads no items with a full score of 0, which also empties pending_.
void EvaluationItemModel::clear() {
    load({}, 0);
}

// Only the own-score column's background depends on open_, so only that column is repainted.
// Pending edits are kept when scoring closes.
void EvaluationItemModel::setScoringOpen(bool open) {
    open_ = open;
    if (rowCount() > 0) emit dataChanged(index(0, ColOwnScore), index(rowCount() - 1, ColOwnScore));
}

// Built in item order rather than map key order, and only for ids still present in items_.
std::vector<ScoreEdit> EvaluationItemModel::pendingScores() const {
    std::vector<ScoreEdit> out;
    for (const EvalItem& it : items_)
        if (auto p = pending_.find(it.edId); p != pending_.end())
            out.push_back({it.edId, p->second});
    return out;
}

// A pending score wins over the stored one. With none pending, the stored self or main score is
// returned, and it stays empty when that evaluator has not scored the item.
std::optional<double> EvaluationItemModel::ownScore(const EvalItem& it) const {
    if (auto p = pending_.find(it.edId); p != pending_.end()) return p->second;
    return role_ == EvaluatorRole::Self ? it.selfRight : it.adminRight;
}

// Points for a pending score are worked out from the item weight through ItemPoints. Without one,
// the stored points for the role are used as they are.
double EvaluationItemModel::ownPoints(const EvalItem& it) const {
    if (auto p = pending_.find(it.edId); p != pending_.end())
        return ItemPoints(it.point, p->second);
    return role_ == EvaluatorRole::Self ? it.selfPoint : it.adminPoint;
}

double EvaluationItemModel::ownPointSum() const {
    double s = 0;
    for (const EvalItem& it : items_) s += ownPoints(it);
    return s;
}

// Counts only the other evaluator's stored points. Pending edits belong to this role and never
// change this sum.
double EvaluationItemModel::otherPointSum() const {
    double s = 0;
    for (const EvalItem& it : items_)
        s += role_ == EvaluatorRole::Self ? it.adminPoint : it.selfPoint;
    return s;
}

// A row out of range gives 0, which callers read as no item.
qint64 EvaluationItemModel::itemId(int row) const {
    return row >= 0 && row < rowCount() ? items_[static_cast<size_t>(row)].edId : 0;
}

int EvaluationItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int EvaluationItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EvaluationItemModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty value instead of indexing past items_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const EvalItem& it = items_[static_cast<size_t>(index.row())];
    const bool self = role_ == EvaluatorRole::Self;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // An unscored value shows as empty text rather than as a number.
        const auto score = [&](const std::optional<double>& v) {
            return v ? FormatScore(*v) : QString();
        };
        switch (index.column()) {
            case ColContent:
                return it.content;
            case ColWeight:
                return FormatScore(it.point);
            case ColOwnScore:
                return score(ownScore(it));
            case ColOwnPoints:
                return FormatScore(ownPoints(it));
            case ColOtherScore:
                return score(self ? it.adminRight : it.selfRight);
            case ColOtherPoints:
                return FormatScore(self ? it.adminPoint : it.selfPoint);
            case ColScales:
                // The scales column has text only in the display role; in the edit role it is
                // empty.
                return role == Qt::DisplayRole ? tr("查看…") : QVariant();
        }
    }
    // The light background marks the own-score column only while it can be typed into.
    if (role == Qt::BackgroundRole && index.column() == ColOwnScore && open_)
        return QColor(238, 250, 255);
    if (role == Qt::ForegroundRole && index.column() == ColScales) return QColor(Qt::blue);
    // An unsaved score is drawn dark red until it is saved or typed back to the stored value.
    if (role == Qt::ForegroundRole && index.column() == ColOwnScore && pending_.count(it.edId))
        return QColor(Qt::darkRed);
    if (role == Qt::TextAlignmentRole && index.column() != ColContent) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == ColContent) return it.content;
    return {};
}

bool EvaluationItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // These refusals are silent: the wrong role or column, closed scoring, or a row past the end.
    if (role != Qt::EditRole || index.column() != ColOwnScore || !open_ ||
        index.row() >= rowCount())
        return false;
    const QString text = value.toString().trimmed();
    EvalItem& it = items_[static_cast<size_t>(index.row())];
    if (text.isEmpty()) return false;  // a score cannot be taken back to nothing
    bool ok = false;
    const double score = text.toDouble(&ok);
    if (!ok) {
        // A non-number is not kept. The reason leaves through scoreRefused because the view is
        // still committing its editor when this runs.
        emit scoreRefused(index.row(), tr("评分必须是数字！"));
        return false;
    }
    if (!ScoreInRange(score, fullScore_)) {
        emit scoreRefused(index.row(), ScoreRangeText(fullScore_));
        return false;
    }
    const std::optional<double> stored =
        role_ == EvaluatorRole::Self ? it.selfRight : it.adminRight;
    // Typing the stored value back cancels the pending edit. For example, with 7 stored, typing 9
    // and then 7 leaves nothing pending. When nothing is stored, every valid score becomes
    // pending.
    if (stored && *stored == score)
        pending_.erase(it.edId);
    else
        pending_[it.edId] = score;
    // ColOwnScore (2) and ColOwnPoints (3) are neighbours, so this range repaints the typed score
    // and its derived points together.
    emit dataChanged(this->index(index.row(), ColOwnScore), this->index(index.row(), ColOwnPoints));
    emit changed();
    return true;
}

Qt::ItemFlags EvaluationItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ColOwnScore && open_) f |= Qt::ItemIsEditable;
    return f;
}

// Own and other titles swap with the role, so the evaluator's own columns always sit before the
// other evaluator's.
QVariant EvaluationItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const bool self = role_ == EvaluatorRole::Self;
    switch (section) {
        case ColContent:
            return tr("考核指标");
        case ColWeight:
            return tr("指标权重");
        case ColOwnScore:
            return self ? tr("自评打分") : tr("主评打分");
        case ColOwnPoints:
            return self ? tr("自评得分") : tr("主评得分");
        case ColOtherScore:
            return self ? tr("主评打分") : tr("自评打分");
        case ColOtherPoints:
            return self ? tr("主评得分") : tr("自评得分");
        case ColScales:
            return tr("标度查看");
    }
    return {};
}

}  // namespace zelta::appraisal
