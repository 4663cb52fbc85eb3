#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace zelta::db {

// A PostgreSQL connection text read the way libpq reads it: "key = value" pairs separated by
// blanks, a value in single quotes may hold blanks, and a backslash escapes the next
// character inside or outside quotes ("password='a b\'c'"). A value is never part of an
// error text, since it may be a password.
struct ConnInfo {
    QList<std::pair<QString, QString>> params;  // keys in lower case, in the order written
    QString error;                              // empty when the text was read whole

    bool ok() const { return error.isEmpty(); }
    QString value(const QString& key) const;
    // "host=... port=... dbname=... user=...": every parameter but the password, with a value
    // that holds a blank or a quote quoted again; for the path box and for messages.
    QString shown() const;
};

ConnInfo parseConnInfo(const QString& text);

}  // namespace zelta::db
