#pragma once

#include <QString>
#include <vector>

#include "db/Database.h"

namespace zelta::app {

// The grade of a whole-number score in the active grade template: the band whose upper bound
// equals the score, or whose upper bound is above it and lower bound at or below it. Bands
// share their boundaries, and a boundary score belongs to the lower band. "无" / -1 when no
// template is active or no band holds the score. Round a final score with RoundGradeScore.
QString GradeNameByScore(db::Database& db, int score);
qint64 GradeIdByScore(db::Database& db, int score);

// Finished appraisal projects (neither current nor deleted), for the project lists of the
// statistics and pay windows.
struct ProjectListRow {
    qint64 eifId = 0;
    QString name;
    QString beginTime;  // yyyy-MM-dd
    QString endTime;
};
std::vector<ProjectListRow> ListFinishedProjects(db::Database& db);

// Scale descriptions, in the order they were entered: of a KPI (ContentConsult) and of a
// table item (ExamDataConsult).
struct ScaleRow {
    QString text;
    double value = 0;
};
std::vector<ScaleRow> ListKpiScales(db::Database& db, qint64 ecId);
std::vector<ScaleRow> ListItemScales(db::Database& db, qint64 edId);

}  // namespace zelta::app
