#pragma once

#include <optional>

#include "db/Database.h"
#include "org/ui/DetailsPanelBase.h"
#include "widgets/Guarded.h"
#include "widgets/Prompter.h"

namespace zelta::org {

// A details tab for one kind of record: reads it by tree id, keeps the shown copy, writes the
// edit and reports the result. Subclasses put the record into their fields and back.
template <typename Details>
class DetailsPanel : public DetailsPanelBase {
  public:
    using Reader = std::optional<Details> (*)(db::Database&, qint64);
    using Writer = db::Outcome (*)(db::Database&, const Details&);

    std::optional<Details> shown() const { return shown_; }

    void clearPanel() {
        shown_.reset();
        fill(Details{});
        setEnabled(false);
    }

  protected:
    DetailsPanel(db::Database& db, Reader read, Writer write, const QString& objectName,
                 QWidget* parent)
        : DetailsPanelBase(objectName, parent), db_(db), read_(read), write_(write) {}

    // Shows a record, dropping unsaved edits without a question; an unknown id empties the panel.
    void showRecord(qint64 stId) {
        std::optional<Details> d;
        widgets::guarded([&] { d = read_(db_, stId); });
        if (!d) {
            clearPanel();
            return;
        }
        shown_ = d;
        fill(*d);
        setEnabled(true);
    }

    // Writes the edit; on failure the edit stays open.
    void saveEdit() override {
        if (!editing_ || !shown_) return;
        const Details d = collect();
        db::Outcome out;
        if (!widgets::guarded([&] { out = write_(db_, d); })) return;
        if (!out.ok) {
            widgets::ShowError(out.message);
            return;
        }
        shown_ = d;
        setEditing(false);
        widgets::ShowInfo(out.message);
        emit saved(d.stId);
    }

    void cancelEdit() override {
        if (!editing_) return;
        fill(shown_ ? *shown_ : Details{});
    }

    bool hasShown() const override { return shown_.has_value(); }

    virtual void showFields(const Details& d) = 0;
    // The shown record with the fields' text.
    virtual Details collect() const = 0;

    std::optional<Details> shown_;

  private:
    void fill(const Details& d) {
        filling_ = true;
        showFields(d);
        filling_ = false;
        setEditing(false);
    }

    db::Database& db_;
    Reader read_;
    Writer write_;
};

}  // namespace zelta::org
