/*
 * Shows one pay level's per-grade rules as a three-column table over an owned vector of PayRule,
 * which setRows replaces whole inside a model reset. Only the coefficient and base cells accept
 * edits, and only while the model is editable. setData parses the typed text and emits refused on
 * bad input, or emits dataChanged and edited only when a value really changes.
 */
#include "pay/ui/PayRuleModel.h"

#include <QColor>

namespace zelta::pay {

void PayRuleModel::setRows(std::vector<PayRule> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PayRuleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PayRuleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PayRuleModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const PayRule& r = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case ColGrade:
                return r.gradeName;
            case ColCoefficient:
                // Up to 12 significant digits, so 1.5 shows as 1.5 and a sum such as 0.1+0.2 shows
                // as 0.3 rather than with its binary tail.
                return QString::number(r.coefficient, 'g', 12);
            case ColBase:
                return r.base.toString();
        }
    }
    // Odd rows get the same light blue that the pay lists use as their alternate colour.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(238, 250, 255);
    if (role == Qt::TextAlignmentRole && index.column() != ColGrade)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PayRuleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColGrade:
            return tr("绩效考核分档");
        case ColCoefficient:
            return tr("绩效工资系数");
        case ColBase:
            return tr("绩效工资基数");
    }
    return {};
}

Qt::ItemFlags PayRuleModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.column() != ColGrade) f |= Qt::ItemIsEditable;
    return f;
}

bool PayRuleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The editable flag is checked here as well, so writes through the model are refused while
    // read-only, not only hidden by flags.
    if (role != Qt::EditRole || !editable_ || index.row() < 0 || index.row() >= rowCount())
        return false;
    PayRule& r = rows_[static_cast<size_t>(index.row())];
    const QString text = value.toString().trimmed();
    if (index.column() == ColCoefficient) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            emit refused(tr("“%1”不是有效的系数！").arg(text));
            return false;
        }
        // Retyping the same value counts as success but emits nothing, so no edit is reported.
        if (v == r.coefficient) return true;
        r.coefficient = v;
    } else if (index.column() == ColBase) {
        db::Money m;
        if (!db::Money::parse(text, &m)) {
            emit refused(tr("“%1”不是有效的金额！").arg(text));
            return false;
        }
        if (m == r.base) return true;
        r.base = m;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    emit edited();
    return true;
}

}  // namespace zelta::pay
