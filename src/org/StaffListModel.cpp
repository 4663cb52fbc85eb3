#include "org/StaffListModel.h"

#include <QStringList>

#include "db/SqlValue.h"

namespace zelta::org {

namespace {

const char* const kColumns[StaffListModel::ColumnCount] = {
    "E_Name", "E_Num", "E_Admin", "E_Dpt", "E_Post", "E_Sex", "E_WorkPhone", "E_Email",
};

const char* const kHeaders[StaffListModel::ColumnCount] = {
    "姓名", "员工编号", "是否机构负责人", "所在部门", "所在岗位", "性别", "工作电话", "电子邮件",
};

}  // namespace

StaffListModel::StaffListModel(db::Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db) {}

db::Outcome StaffListModel::open(const StaffListSource& source, const StaffFilter& filter) {
    beginResetModel();
    source_ = source;
    filter_ = filter;
    ids_.clear();
    pages_.clear();
    open_ = false;
    db::Outcome result = db::Outcome::success();
    try {
        const SqlCondition c = staffListCondition(source, filter);
        // Lists are read from the staff directory, which every user may read; only the search
        // by contract end, a staff register's, needs the staff rows themselves.
        const QString from = source.kind == StaffListSource::ContractEnd ? QStringLiteral("Employee")
                                                                         : QStringLiteral("V_EmpDirectory");
        QSqlQuery q = db_.run(QStringLiteral("select E_ID from %1 where %2 order by E_ID").arg(from, c.sql), c.params);
        while (q.next()) ids_.push_back(q.value(0).toLongLong());
        open_ = true;
    } catch (const db::DbError& e) {
        ids_.clear();
        result = db::Outcome::failure(e.text());
    }
    endResetModel();
    return result;
}

db::Outcome StaffListModel::reopen() {
    return open(source_, filter_);
}

db::Outcome StaffListModel::setFilter(const StaffFilter& filter) {
    return open(source_, filter);
}

void StaffListModel::close() {
    beginResetModel();
    open_ = false;
    ids_.clear();
    pages_.clear();
    endResetModel();
}

qint64 StaffListModel::employeeIdAt(int row) const {
    if (row < 0 || row >= static_cast<int>(ids_.size())) return 0;
    return ids_[row];
}

int StaffListModel::stateAt(int row) const {
    if (row < 0 || row >= static_cast<int>(ids_.size())) return -1;
    return page(row / kPageSize)[row % kPageSize].state;
}

int StaffListModel::rowOf(qint64 eId) const {
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == eId) return static_cast<int>(i);
    return -1;
}

int StaffListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int StaffListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const std::vector<StaffListModel::Line>& StaffListModel::page(int pageNo) const {
    auto it = pages_.find(pageNo);
    if (it != pages_.end()) return *it;

    const int first = pageNo * kPageSize;
    const int count = std::min<int>(kPageSize, static_cast<int>(ids_.size()) - first);
    std::vector<Line> lines(std::max(count, 0));
    if (count > 0) {
        QStringList marks;
        db::Params params;
        QHash<qint64, int> at;
        for (int i = 0; i < count; ++i) {
            marks << QStringLiteral("?");
            params << ids_[first + i];
            at.insert(ids_[first + i], i);
        }
        QStringList cols;
        for (const char* c : kColumns) cols << QString::fromLatin1(c);
        try {
            QSqlQuery q =
                db_.run(QStringLiteral("select E_ID,E_State,%1 from V_EmpDirectory where E_ID in (%2) "
                                       "order by E_ID")
                            .arg(cols.join(','), marks.join(',')),
                        params);
            while (q.next()) {
                const auto hit = at.constFind(q.value(0).toLongLong());
                if (hit == at.constEnd()) continue;
                Line& line = lines[*hit];
                line.state = q.value(1).toInt();
                for (int c = 0; c < ColumnCount; ++c) line.cells[c] = q.value(c + 2);
            }
        } catch (const db::DbError&) {
            // A row that cannot be read shows empty; the next reopen reads it again.
        }
    }
    return *pages_.insert(pageNo, std::move(lines));
}

QVariant StaffListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(ids_.size())) return {};
    if (role == EmployeeIdRole) return ids_[index.row()];
    if (role != Qt::DisplayRole && role != RawRole && role != StateRole) return {};
    const Line& line = page(index.row() / kPageSize)[index.row() % kPageSize];
    if (role == StateRole) return line.state;
    const QVariant& v = line.cells[index.column()];
    if (index.column() == Admin) {
        if (role == RawRole) return db::isYes(v);
        return db::isYes(v) ? QStringLiteral("是") : QStringLiteral("否");
    }
    if (v.isNull()) return role == RawRole ? QVariant() : QVariant(QString());
    return v;
}

QVariant StaffListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}

}  // namespace zelta::org
