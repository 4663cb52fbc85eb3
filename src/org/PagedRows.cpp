/*
 * Keeps an ordered list of employee ids and fills in their columns lazily, one page of kPageSize
 * ids at a time. Each page is cached in the mutable pages_ map, so the const row() can still load
 * data. reset drops every cached page along with the old ids, so a new list never shows lines from
 * the previous one.
 */
#include "org/PagedRows.h"

#include <QStringList>

namespace zelta::org {

// empty_ holds `columns` null values. It is returned for rows out of range and copied as the
// starting value of every line in a page.
PagedRows::PagedRows(db::Database& db, QString select, int columns)
    : db_(db), select_(std::move(select)), columns_(columns), empty_(columns) {}

void PagedRows::reset(std::vector<qint64> ids) {
    ids_ = std::move(ids);
    pages_.clear();
}

qint64 PagedRows::idAt(int row) const {
    if (row < 0 || row >= size()) return 0;
    return ids_[row];
}

// A linear scan that returns the first row holding eId.
int PagedRows::rowOf(qint64 eId) const {
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == eId) return static_cast<int>(i);
    return -1;
}

const std::vector<QVariant>& PagedRows::row(int row) const {
    if (row < 0 || row >= size()) return empty_;
    return page(row / kPageSize)[row % kPageSize];
}

const std::vector<std::vector<QVariant>>& PagedRows::page(int pageNo) const {
    auto it = pages_.find(pageNo);
    if (it != pages_.end()) return *it;

    const int first = pageNo * kPageSize;
    // Clamps the last page. With 250 ids, page 2 starts at 200 and holds 50 lines. A page past the
    // end gets 0 lines and is still cached.
    const int count = std::max(0, std::min(kPageSize, size() - first));
    std::vector<std::vector<QVariant>> lines(count, empty_);
    if (count > 0) {
        QStringList marks;
        db::Params params;
        QHash<qint64, int> at;
        for (int i = 0; i < count; ++i) {
            marks << QStringLiteral("?");
            params << ids_[first + i];
            at.insert(ids_[first + i], i);
        }
        try {
            // "%1" is replaced by one "?" per id on the page. Result rows are matched back to
            // lines by id through `at`, so the database's row order does not matter. Ids that were
            // not asked for are skipped.
            QSqlQuery q = db_.run(select_.arg(marks.join(QLatin1Char(','))), params);
            while (q.next()) {
                const auto hit = at.constFind(q.value(0).toLongLong());
                if (hit == at.constEnd()) continue;
                std::vector<QVariant>& line = lines[*hit];
                for (int c = 0; c < columns_; ++c) line[c] = q.value(c + 1);
            }
        } catch (const db::DbError&) {
            // A row that cannot be read shows empty; the next reopen reads it again.
        }
    }
    // A page is cached even when reading it failed, so it stays empty until reset.
    return *pages_.insert(pageNo, std::move(lines));
}

}  // namespace zelta::org
