/*
 * Reads the running project (EIF_NowFlag=1, not deleted) with the lowest id, or nothing when no
 * row matches.
 */
#include "appraisal/CurrentProject.h"

namespace zelta::appraisal {

std::optional<CurrentProject> LoadCurrentProject(db::Database& db) {
    const auto row = db.selectOne(QStringLiteral("select EIF_ID, EIF_Name from ExamItemFlow "
                                                 "where EIF_IsDel=0 and EIF_NowFlag=1 order by EIF_ID"));
    if (!row) return std::nullopt;
    return CurrentProject{row->id("EIF_ID"), row->text("EIF_Name")};
}

}  // namespace zelta::appraisal
