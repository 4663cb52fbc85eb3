#pragma once

#include <QString>

namespace zelta::db {

// Result of an operation that a window reports: success (perhaps with a message to show) or
// the failure message to show. Operations never show anything themselves.
struct Outcome {
    bool ok = true;
    QString message;

    static Outcome success(const QString& message = {}) { return {true, message}; }
    static Outcome failure(const QString& message) { return {false, message}; }
    explicit operator bool() const { return ok; }
};

}  // namespace zelta::db
