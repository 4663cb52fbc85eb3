#pragma once

#include <QDate>
#include <QString>
#include <vector>

#include "db/Database.h"

namespace zelta::setup {

using db::Database;

// A large organization for benchmarks and scale tests: units over several levels, a few posts
// per unit, employees placed on every post with their login and rights rows.
struct OrgGeneratorParams {
    int employees = 10000;
    int units = 500;
    int levels = 4;           // unit levels 1..levels (at most 10)
    int minPostsPerUnit = 2;
    int maxPostsPerUnit = 3;
    unsigned seed = 20240601; // the same seed gives the same organization
    QString companyName = QStringLiteral("远航集团股份有限公司");  // used when the shipped rows are missing
    QString staffNumberPrefix = QStringLiteral("G");
};

// What will be written, computed in memory first so that a caller can write the very same rows
// another way (the benchmark's floor does).
struct PlannedUnit {
    QString name;
    int level = 1;
    int parent = -1;  // index into units; -1 for the root
};
struct PlannedPost {
    QString name;
    int unit = 0;     // index into units
    bool head = false;  // the unit head's post
};
struct PlannedEmployee {
    QString num, name, sex, eduLevel;
    QDate birthday, comeTime;
    int post = 0;     // index into posts
    bool head = false;  // E_Admin: the head of the post's unit
};
struct OrgPlan {
    std::vector<PlannedUnit> units;  // parents before children
    std::vector<PlannedPost> posts;
    std::vector<PlannedEmployee> employees;
};
OrgPlan planOrganization(const OrgGeneratorParams& params);

struct GeneratedUnit {
    qint64 id = 0;
    int level = 0;
    QString path;
    QString name;
};
struct GeneratedPost {
    qint64 id = 0;
    qint64 unitId = 0;
    int level = 0;
    QString path;
    QString name;
};
struct GeneratedOrg {
    qint64 rootId = 0;
    QString rootPath;
    std::vector<GeneratedUnit> units;
    std::vector<GeneratedPost> posts;
    std::vector<qint64> employeeIds;
    std::vector<qint64> headIds;
};

// Writes the planned organization under the root of the organization tree, filling the shipped
// rows first when the database has none. One transaction of its own (an open one is rolled
// back first, as everywhere): on failure nothing is left.
GeneratedOrg generateOrganization(Database& db, const OrgGeneratorParams& params = {});

// A finished project of a generated organization, for the benchmarks of analysis and pay:
// every unit and employee designed from one template, self evaluated, audited with scores
// drawn from `seed`, a few final corrections and one veto, then ended and graded. The grade
// template and the appraisal template are made first when there are none. Each step goes
// through the program's own operations; no other project may be current.
struct FinishedProjectParams {
    QString name = QStringLiteral("2025年度绩效考核");
    QDate begin = QDate(2025, 1, 1);
    QDate end = QDate(2025, 12, 31);
    unsigned seed = 20250601;  // the same seed gives the same scores
};
struct FinishedProject {
    qint64 eifId = 0;
    int tables = 0;
};
FinishedProject generateFinishedProject(Database& db, const GeneratedOrg& org,
                                        const FinishedProjectParams& params = {});

}  // namespace zelta::setup
