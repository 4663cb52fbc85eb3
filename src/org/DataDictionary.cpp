/*
 * Reads and edits the data dictionary tables whose names come from DDMagTable. Every function that
 * touches a table first passes its name through dictionaryTable(), so only a known dictionary
 * table, spelled and quoted as the schema has it, reaches an SQL statement. Values go in as
 * parameters. The editing functions turn a DbError into a failed Outcome that carries a fixed
 * message and the database's text.
 */
#include "org/DataDictionary.h"

#include "db/Dialect.h"
#include "db/Schema.h"

namespace zelta::org {

namespace {

// The checked, quoted name of a dictionary table, spelled as the schema spells it; nullopt
// for anything else.
std::optional<QString> dictionaryTable(db::Database& db, const QString& table) {
    // Surrounding spaces are ignored and the match is case-insensitive. The schema's spelling is
    // the one quoted, so " abc " and "ABC" both come out as the schema names that table.
    const QString name = table.trimmed();
    if (!db::schema::isDictionaryTable(name)) return std::nullopt;
    for (const QString& known : db::schema::dictionaryTables())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return db::Dialect(db.engine()).quoteIdentifier(known);
    return std::nullopt;
}

db::Outcome failed(const QString& fixed, const db::DbError& e) {
    // The fixed message comes first, with the database's text on the next line.
    return db::Outcome::failure(fixed + QLatin1Char('\n') + e.text());
}

}  // namespace

std::vector<DictionaryInfo> listDictionaries(db::Database& db) {
    std::vector<DictionaryInfo> out;
    for (const db::Row& r : db.select(
             QStringLiteral("select DDM_ID,TableName,TableCode from DDMagTable order by DDM_ID"))) {
        DictionaryInfo d;
        d.id = r.id(QStringLiteral("DDM_ID"));
        d.tableName = r.text(QStringLiteral("TableName"));
        d.tableCode = r.text(QStringLiteral("TableCode")).trimmed();
        // usable is judged on the trimmed code, the same test dictionaryTable() applies.
        d.usable = db::schema::isDictionaryTable(d.tableCode);
        out.push_back(d);
    }
    return out;
}

QString notADictionaryMessage(const QString& tableCode) {
    return QStringLiteral("“%1”不是数据字典表,不能打开!").arg(tableCode);
}

QStringList DictionaryValues(db::Database& db, const QString& table) {
    QStringList values;
    const auto quoted = dictionaryTable(db, table);
    // An unknown table yields an empty list, with no message.
    if (!quoted) return values;
    for (const db::Row& r :
         db.select(QStringLiteral("select Text from %1 order by DD_ID").arg(*quoted)))
        values << r.text(QStringLiteral("Text"));
    return values;
}

DictionaryEntries readDictionary(db::Database& db, const QString& table) {
    DictionaryEntries out;
    const auto quoted = dictionaryTable(db, table);
    if (!quoted) {
        out.outcome = db::Outcome::failure(notADictionaryMessage(table));
        return out;
    }
    try {
        for (const db::Row& r :
             db.select(QStringLiteral("select DD_ID,Text from %1 order by DD_ID").arg(*quoted)))
            out.entries.push_back({r.id(QStringLiteral("DD_ID")), r.text(QStringLiteral("Text"))});
    } catch (const db::DbError& e) {
        // Rows read before the error are dropped, so a failure never comes with a partial list.
        out.entries.clear();
        out.outcome = failed(QStringLiteral("打开失败!"), e);
    }
    return out;
}

db::Outcome addDictionaryEntry(db::Database& db, const QString& table, const QString& text,
                               qint64* newId) {
    const auto quoted = dictionaryTable(db, table);
    if (!quoted) return db::Outcome::failure(notADictionaryMessage(table));
    try {
        const qint64 id =
            db.insertReturning(QStringLiteral("insert into %1(Text) values (?)").arg(*quoted),
                               {text}, QStringLiteral("DD_ID"));
        // newId is optional and is written only after a successful insert.
        if (newId) *newId = id;
        return db::Outcome::success();
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("保存失败!"), e);
    }
}

db::Outcome updateDictionaryEntry(db::Database& db, const QString& table, qint64 id,
                                  const QString& text) {
    const auto quoted = dictionaryTable(db, table);
    if (!quoted) return db::Outcome::failure(notADictionaryMessage(table));
    try {
        // Success does not depend on a row with `id` existing, because the affected count is
        // ignored.
        db.exec(QStringLiteral("update %1 set Text=? where DD_ID=?").arg(*quoted), {text, id});
        return db::Outcome::success();
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("保存失败!"), e);
    }
}

db::Outcome deleteDictionaryEntry(db::Database& db, const QString& table, qint64 id) {
    const auto quoted = dictionaryTable(db, table);
    if (!quoted) return db::Outcome::failure(notADictionaryMessage(table));
    try {
        db.exec(QStringLiteral("delete from %1 where DD_ID=?").arg(*quoted), {id});
        return db::Outcome::success();
    } catch (const db::DbError& e) {
        return failed(QStringLiteral("删除失败!"), e);
    }
}

}  // namespace zelta::org
