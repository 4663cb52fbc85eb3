/*
 * Reads lookup data: the grade band of a score in the active grade template, finished appraisal
 * projects, and the scale descriptions of KPIs and table items. Both grade lookups share one
 * template that differs only in the column returned and its type.
 */
#include "app/Lookups.h"

#include <QObject>

namespace zelta::app {

namespace {

// Visits the active template's bands highest first; every match overwrites, so a score on a
// shared boundary ends with the lower band.
template <class T>
T gradeByScore(db::Database& db, int score, const QString& column, T none) {
    // The column name is pasted into the SQL text; both callers pass fixed names. The active
    // template is the one with CM_Flag=1.
    const db::Rows rows = db.select(
        QStringLiteral(
            "select %1,CMD_Max,CMD_Min from CMDetail where CM_ID in "
            "(select CM_ID from CompanyModel where CM_Flag=1) order by CMD_Min DESC, CMD_ID")
            .arg(column));
    T result = none;
    for (const db::Row& r : rows) {
        const int max = r.integer(QStringLiteral("CMD_Max"));
        const int min = r.integer(QStringLiteral("CMD_Min"));
        // Bands 80–90 and 90–100, score 90: 90–100 comes first and matches (min 90 ≤ 90 < max),
        // then 80–90 matches through max == 90 and overwrites, so 90 gets the lower band. A score
        // of 100 matches 90–100 through max == score.
        if (max == score || (max > score && min <= score)) {
            // if constexpr keeps one branch per instantiation: text for QString, the id for
            // qint64.
            if constexpr (std::is_same_v<T, QString>)
                result = r.text(column);
            else
                result = r.id(column);
        }
    }
    return result;
}

}  // namespace

QString GradeNameByScore(db::Database& db, int score) {
    return gradeByScore<QString>(db, score, QStringLiteral("CMD_Name"), QObject::tr("无"));
}

qint64 GradeIdByScore(db::Database& db, int score) {
    return gradeByScore<qint64>(db, score, QStringLiteral("CMD_ID"), -1);
}

std::vector<ProjectListRow> ListFinishedProjects(db::Database& db) {
    std::vector<ProjectListRow> out;
    // EIF_IsDel=0 leaves out deleted projects and EIF_NowFlag=0 the current one.
    for (const db::Row& r :
         db.select(QStringLiteral("select EIF_ID,EIF_Name,EIF_BeginTime,EIF_EndTime from "
                                  "ExamItemFlow where EIF_IsDel=0 and EIF_NowFlag=0 "
                                  "order by EIF_ID"))) {
        out.push_back({r.id(QStringLiteral("EIF_ID")), r.text(QStringLiteral("EIF_Name")),
                       r.text(QStringLiteral("EIF_BeginTime")),
                       r.text(QStringLiteral("EIF_EndTime"))});
    }
    return out;
}

std::vector<ScaleRow> ListKpiScales(db::Database& db, qint64 ecId) {
    std::vector<ScaleRow> out;
    for (const db::Row& r :
         db.select(QStringLiteral(
                       "select CCo_Name,CCo_Exp from ContentConsult where EC_ID=? order by CCo_ID"),
                   {ecId}))
        out.push_back({r.text(QStringLiteral("CCo_Name")), r.number(QStringLiteral("CCo_Exp"))});
    return out;
}

std::vector<ScaleRow> ListItemScales(db::Database& db, qint64 edId) {
    std::vector<ScaleRow> out;
    for (const db::Row& r : db.select(
             QStringLiteral(
                 "select EDC_Name,EDC_Exp from ExamDataConsult where ED_ID=? order by EDC_ID"),
             {edId}))
        out.push_back({r.text(QStringLiteral("EDC_Name")), r.number(QStringLiteral("EDC_Exp"))});
    return out;
}

}  // namespace zelta::app
