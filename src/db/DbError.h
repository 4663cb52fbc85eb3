#pragma once

#include <QString>
#include <stdexcept>

namespace zelta::db {

// The one way database failures travel: an exception carrying the engine's own text.
// Operations that report a failure with a message of their own catch it and append text().
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text, bool transient = false)
        : std::runtime_error(text.toStdString()), text_(text), transient_(transient) {}
    const QString& text() const { return text_; }
    // The statement lost a race with another connection rather than failed: a deadlock the
    // server broke, a serialization failure, or a SQLite database that stayed busy. The
    // transaction it was part of is lost, and running it again from the start may succeed.
    bool transient() const { return transient_; }

private:
    QString text_;
    bool transient_ = false;
};

}  // namespace zelta::db
