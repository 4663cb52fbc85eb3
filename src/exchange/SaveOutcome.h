#pragma once

#include <QString>
#include <QStringList>

#include "db/Outcome.h"
#include "exchange/ExchangeMessages.h"

namespace zelta::exchange {

// What became of writing a workbook. `detail` is the technical cause, for tests and logs; the
// window shows message() for a failure, and notice() after a save that had to change something.
struct SaveOutcome {
    enum class Status { Saved, CannotCreate, WriteFailed };

    Status status = Status::Saved;
    QString detail;
    QStringList truncatedCells;  // cells ("B3") whose text was cut at 32,767 characters

    static SaveOutcome saved() { return {Status::Saved, {}, {}}; }
    static SaveOutcome cannotCreate(const QString& detail) {
        return {Status::CannotCreate, detail, {}};
    }
    static SaveOutcome writeFailed(const QString& detail) {
        return {Status::WriteFailed, detail, {}};
    }

    // After a save: which cells' text was cut, else empty.
    QString notice() const {
        if (!ok() || truncatedCells.isEmpty()) return {};
        constexpr int kNamed = 20;
        QString cells = truncatedCells.mid(0, kNamed).join(QStringLiteral("、"));
        if (truncatedCells.size() > kNamed)
            cells += QStringLiteral(" 等%1个单元格").arg(truncatedCells.size());
        return QStringLiteral("以下单元格的文字超过32767个字符，只保存了前32767个字符：%1")
            .arg(cells);
    }

    bool ok() const { return status == Status::Saved; }
    QString message() const {
        switch (status) {
            case Status::Saved:
                return {};
            case Status::CannotCreate:
                return cannotWriteFileMessage();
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
