/*
 * Reads and writes the captions of the custom staff fields, kept as one row of SelfInfo with one
 * column per field, SI_Self1 onward.
 */
#include "org/CustomFields.h"

#include <QStringList>

#include "db/Transaction.h"

namespace zelta::org {

namespace {

QStringList captionColumns() {
    QStringList c;
    for (int i = 1; i <= kCustomFieldCount; ++i) c << QStringLiteral("SI_Self%1").arg(i);
    return c;
}

}  // namespace

CustomCaptions readCustomCaptions(db::Database& db) {
    CustomCaptions out;
    const QStringList cols = captionColumns();
    // One row is expected; should an old database hold more, every save writes them all
    // alike, so any of them will do.
    const auto row = db.selectOne(
        QStringLiteral("select %1 from SelfInfo order by SI_Self1").arg(cols.join(',')));
    if (!row) return out;
    for (int i = 0; i < kCustomFieldCount; ++i) out[i] = row->text(cols[i]);
    return out;
}

db::Outcome saveCustomCaptions(db::Database& db, const CustomCaptions& captions) {
    const QStringList cols = captionColumns();
    QStringList sets, marks;
    db::Params params;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        sets << cols[i] + QStringLiteral("=?");
        marks << QStringLiteral("?");
        params << captions[i];
    }
    return db::tryInTransaction(db, QStringLiteral("保存失败!\n"), [&] {
        // Updating every row keeps any extra rows alike, and a row is inserted only when no row
        // was changed. The same params serve both statements because sets and marks list the
        // columns in the same order.
        if (db.exec(QStringLiteral("update SelfInfo set %1").arg(sets.join(',')), params) == 0)
            db.exec(QStringLiteral("insert into SelfInfo(%1) values (%2)")
                        .arg(cols.join(','), marks.join(',')),
                    params);
    });
}

QString defaultCustomCaption(int number) {
    // For example, 3 gives 自定义字符3, 12 gives 自定义日期2 and 16 gives 自定义备注2; numbers outside 1..16 give
    // an empty text.
    if (number >= 1 && number <= 10) return QStringLiteral("自定义字符%1").arg(number);
    if (number >= 11 && number <= 14) return QStringLiteral("自定义日期%1").arg(number - 10);
    if (number == 15 || number == 16) return QStringLiteral("自定义备注%1").arg(number - 14);
    return {};
}

}  // namespace zelta::org
