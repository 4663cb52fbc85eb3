#pragma once

#include <QString>
#include <optional>

#include "db/Database.h"

namespace zelta::org {

// The company name is the root node's name.
QString ReadCompanyName(db::Database& db);
// Writes `name` (trimmed) when it is not empty and differs from `current`; true when written.
bool SetCompanyName(db::Database& db, const QString& current, const QString& name);

// The descriptive columns of a unit (Organize). The name is shown, never saved here: names
// change only through the organization tree.
struct UnitDetails {
    qint64 stId = 0;
    QString name;
    QString number;
    QString shortName;
    QString sort;
    QString work;
    QString function;
    QString magArea;

    bool operator==(const UnitDetails&) const = default;
};
std::optional<UnitDetails> ReadUnitDetails(db::Database& db, qint64 stId);
// "保存成功!" on success, "保存失败!" when nothing could be written.
db::Outcome SaveUnitDetails(db::Database& db, const UnitDetails& details);

// The descriptive columns of a post (Post); the name, again, is not saved here.
struct PostDetails {
    qint64 stId = 0;
    QString name;
    QString number;
    QString sort;
    QString reqForLan;
    QString reqAge;
    QString reqSex;
    QString reqEdu;
    QString reqSpec;
    QString reqSkill;
    QString reqExper;
    QString general;
    QString duty;
    QString right;
    QString magArea;

    bool operator==(const PostDetails&) const = default;
};
std::optional<PostDetails> ReadPostDetails(db::Database& db, qint64 stId);
db::Outcome SavePostDetails(db::Database& db, const PostDetails& details);

}  // namespace zelta::org
