#pragma once

#include <QtGlobal>
#include <vector>

namespace zelta::resources {

// The loaded rows of a list and the part of them its filter shows, by shown position.
// `Filter` has matches(const Row&); `Row` has an `id`.
template <class Row, class Filter>
class FilteredRows {
  public:
    void setRows(std::vector<Row> rows) {
        rows_ = std::move(rows);
        refilter();
    }
    void setFilter(const Filter& filter) {
        filter_ = filter;
        refilter();
    }
    const Filter& filter() const { return filter_; }
    void clear() {
        rows_.clear();
        shown_.clear();
        filter_ = {};
    }

    int size() const { return static_cast<int>(shown_.size()); }
    const Row* at(int row) const {
        return row >= 0 && row < size() ? &rows_[shown_[static_cast<size_t>(row)]] : nullptr;
    }
    // The shown position of the row with `id`, -1 when it is not shown.
    int indexOf(qint64 id) const {
        for (size_t i = 0; i < shown_.size(); ++i)
            if (rows_[shown_[i]].id == id) return static_cast<int>(i);
        return -1;
    }
    std::vector<Row> shown() const {
        std::vector<Row> out;
        for (size_t i : shown_) out.push_back(rows_[i]);
        return out;
    }

  private:
    void refilter() {
        shown_.clear();
        for (size_t i = 0; i < rows_.size(); ++i)
            if (filter_.matches(rows_[i])) shown_.push_back(i);
    }

    std::vector<Row> rows_;
    std::vector<size_t> shown_;
    Filter filter_;
};

}  // namespace zelta::resources
