/*
 * Shows a staff list as a Qt table model. open builds the where clause with staffListCondition,
 * reads only the matching ids and hands them to PagedRows, which keeps E_State and then the eight
 * shown columns of each row. reopen and setFilter both go through open, and close empties the
 * list. data and stateAt index a paged row with E_State at 0, so view column c is element c+1.
 */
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
    : QAbstractTableModel(parent),
      db_(db),
      rows_(
          db,
          [] {
              QStringList cols;
              for (const char* c : kColumns) cols << QString::fromLatin1(c);
              // The two-argument arg fills %1 and %2 in one pass, so the "%1" put in for %2 is not
              // replaced again and stays as the placeholder of the in-list.
              return QStringLiteral(
                         "select E_ID,E_State,%1 from V_EmpDirectory where E_ID in "
                         "(%2) order by E_ID")
                  .arg(cols.join(QLatin1Char(',')), QStringLiteral("%1"));
          }(),
          ColumnCount + 1) {}

db::Outcome StaffListModel::open(const StaffListSource& source, const StaffFilter& filter) {
    beginResetModel();
    // Source and filter are stored before the read, so reopen retries them even after a failure.
    // The reset brackets both the success and the failure path.
    source_ = source;
    filter_ = filter;
    rows_.clear();
    open_ = false;
    db::Outcome result = db::Outcome::success();
    try {
        const SqlCondition c = staffListCondition(source, filter);
        // Lists are read from the staff directory, which every user may read; only the search
        // by contract end, a staff register's, needs the staff rows themselves.
        const QString from = source.kind == StaffListSource::ContractEnd
                                 ? QStringLiteral("Employee")
                                 : QStringLiteral("V_EmpDirectory");
        QSqlQuery q =
            db_.run(QStringLiteral("select E_ID from %1 where %2 order by E_ID").arg(from, c.sql),
                    c.params);
        std::vector<qint64> ids;
        while (q.next()) ids.push_back(q.value(0).toLongLong());
        rows_.reset(std::move(ids));
        open_ = true;
    } catch (const db::DbError& e) {
        rows_.clear();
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
    rows_.clear();
    endResetModel();
}

qint64 StaffListModel::employeeIdAt(int row) const {
    return rows_.idAt(row);
}

int StaffListModel::stateAt(int row) const {
    if (row < 0 || row >= rows_.size()) return -1;
    const QVariant& state = rows_.row(row)[0];
    // A null E_State also gives -1.
    return state.isNull() ? -1 : state.toInt();
}

int StaffListModel::rowOf(qint64 eId) const {
    return rows_.rowOf(eId);
}

int StaffListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int StaffListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StaffListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    // The id role is answered before the role check, for any column.
    if (role == EmployeeIdRole) return rows_.idAt(index.row());
    if (role != Qt::DisplayRole && role != RawRole && role != StateRole) return {};
    if (role == StateRole) return stateAt(index.row());
    const QVariant& v = rows_.row(index.row())[index.column() + 1];
    // E_Admin is shown as 是 or 否 by db::isYes, and RawRole gives that same bool.
    if (index.column() == Admin) {
        if (role == RawRole) return db::isYes(v);
        return db::isYes(v) ? QStringLiteral("是") : QStringLiteral("否");
    }
    // Null cells display as an empty string but stay an invalid QVariant in RawRole, so callers
    // can tell empty from missing.
    if (v.isNull()) return role == RawRole ? QVariant() : QVariant(QString());
    return v;
}

QVariant StaffListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kHeaders[section]);
}

}  // namespace zelta::org
