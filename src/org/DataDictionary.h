#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::org {

// The data dictionary: DDMagTable lists the dictionaries (a caption and the name of its
// table); each dictionary table holds the values one drop-down list of the staff form
// offers. A table name read from DDMagTable is data: it is checked against the known
// dictionary tables before anything is read from or written to it, and quoted.

struct DictionaryInfo {
    qint64 id = 0;        // DDM_ID
    QString tableName;    // caption shown in the dictionary window
    QString tableCode;    // the dictionary table
    bool usable = false;  // tableCode names a known dictionary table
};

// The rows of DDMagTable in their order; rows naming a table outside the dictionaries are
// listed with usable false (the window shows them greyed and never opens them).
std::vector<DictionaryInfo> listDictionaries(db::Database& db);

// The refusal shown for a table name outside the dictionaries.
QString notADictionaryMessage(const QString& tableCode);

// The values of dictionary `table` in the order they were added; an empty list for a table
// outside the dictionaries (nothing of it is read).
QStringList DictionaryValues(db::Database& db, const QString& table);

struct DictionaryEntry {
    qint64 id = 0;  // DD_ID
    QString text;
};

// The editing side of the dictionary window. Each refuses a table outside the dictionaries
// with notADictionaryMessage and touches nothing.
struct DictionaryEntries {
    db::Outcome outcome;
    std::vector<DictionaryEntry> entries;
};
DictionaryEntries readDictionary(db::Database& db, const QString& table);
// Returns the new entry's id through `newId`.
db::Outcome addDictionaryEntry(db::Database& db, const QString& table, const QString& text,
                               qint64* newId = nullptr);
db::Outcome updateDictionaryEntry(db::Database& db, const QString& table, qint64 id,
                                  const QString& text);
db::Outcome deleteDictionaryEntry(db::Database& db, const QString& table, qint64 id);

}  // namespace zelta::org
