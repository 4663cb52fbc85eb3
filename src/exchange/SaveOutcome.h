#pragma once

#include <QString>

#include "db/Outcome.h"
#include "exchange/ExchangeMessages.h"

namespace zelta::exchange {

// What became of writing a workbook. `detail` is the technical cause, for tests and logs; the
// window shows message().
struct SaveOutcome {
    enum class Status { Saved, CannotCreate, WriteFailed };

    Status status = Status::Saved;
    QString detail;

    static SaveOutcome saved() { return {Status::Saved, {}}; }
    static SaveOutcome cannotCreate(const QString& detail) {
        return {Status::CannotCreate, detail};
    }
    static SaveOutcome writeFailed(const QString& detail) { return {Status::WriteFailed, detail}; }

    bool ok() const { return status == Status::Saved; }
    QString message() const {
        switch (status) {
            case Status::Saved:
                return {};
            case Status::CannotCreate:
                return excelStartFailedMessage();
            case Status::WriteFailed:
                return exportSystemErrorMessage();
        }
        return {};
    }
    db::Outcome outcome() const {
        return ok() ? db::Outcome::success() : db::Outcome::failure(message());
    }
};

}  // namespace zelta::exchange
