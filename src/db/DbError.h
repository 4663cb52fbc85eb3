#pragma once

#include <QString>
#include <stdexcept>

namespace zelta::db {

// The one way database failures travel: an exception carrying the engine's own text.
// Operations that report a failure with a message of their own catch it and append text().
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace zelta::db
