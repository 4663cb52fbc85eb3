#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

#include "db/Database.h"

namespace zelta::org {

// The rows of a long list of employees, read a page at a time. The list itself is only the
// ids (one small query, so even ten thousand rows open at once); the shown columns of a page
// are read when a row of it is first asked for. The staff list and the permission window's
// list both keep their rows so.
class PagedRows {
  public:
    static constexpr int kPageSize = 100;

    // `select` reads the columns of some employees: its first column is E_ID and "%1" stands
    // where the list of bound ids goes ("... where E_ID in (%1)"); `columns` counts the
    // columns after E_ID.
    PagedRows(db::Database& db, QString select, int columns);

    void reset(std::vector<qint64> ids);  // forgets every page read
    void clear() { reset({}); }

    int size() const { return static_cast<int>(ids_.size()); }
    const std::vector<qint64>& ids() const { return ids_; }
    qint64 idAt(int row) const;   // 0 when out of range
    int rowOf(qint64 eId) const;  // -1 when not listed
    // The columns of a row (null values for a row that cannot be read, or out of range).
    const std::vector<QVariant>& row(int row) const;
    int pagesLoaded() const { return pages_.size(); }

  private:
    const std::vector<std::vector<QVariant>>& page(int pageNo) const;

    db::Database& db_;
    QString select_;
    int columns_;
    std::vector<qint64> ids_;
    std::vector<QVariant> empty_;
    mutable QHash<int, std::vector<std::vector<QVariant>>> pages_;
};

}  // namespace zelta::org
