/*
 * Reads a user's rights and details from the UserRight, UserTable and Employee tables and turns
 * them into the values the program uses: one flag per action, a data scope and one employee text
 * field. Each function runs one query on the given connection and falls back to the narrowest or
 * emptiest result when the row is missing or its value is out of range.
 */
#include "app/UserContext.h"

#include <array>

namespace zelta::app {

std::array<bool, action::Count> ApplyActionRights(db::Database& db, qint64 eId) {
    std::array<int, action::Count> grants{};
    std::array<int, action::Count> refusals{};
    const db::Rows rows =
        db.select(QStringLiteral(
                      "select UR_IsRight,F_Actions from UserRight where E_ID=? order by F_Actions"),
                  {eId});
    for (const db::Row& r : rows) {
        if (r.isNull(QStringLiteral("F_Actions"))) continue;
        const int a = r.integer(QStringLiteral("F_Actions"));
        // Keeps a stored action number from indexing past the arrays; a row with -1 or 26 is
        // dropped.
        if (a < 0 || a >= action::Count) continue;
        if (r.flag(QStringLiteral("UR_IsRight")))
            ++grants[a];
        else
            ++refusals[a];
    }
    std::array<bool, action::Count> enabled{};
    // Counting both ways lets one refusing row outweigh any number of granting rows: two grants
    // and one refusal for action 5 leave it off.
    for (int a = 0; a < action::Count; ++a) enabled[a] = grants[a] > 0 && refusals[a] == 0;
    return enabled;
}

int GetDataScope(db::Database& db, qint64 eId) {
    const auto row = db.selectOne(
        QStringLiteral("select UR_DBRight from UserTable where E_ID=? order by E_ID"), {eId});
    if (!row) return 1;
    const int scope = row->integer(QStringLiteral("UR_DBRight"));
    // A stored 0 or 4 gives 1.
    return scope >= 1 && scope <= 3 ? scope : 1;
}

QString GetEmployeeField(db::Database& db, qint64 eId, int selector) {
    const auto row = db.selectOne(
        QStringLiteral("select E_Dpt,E_Post,E_Name from Employee where E_ID=?"), {eId});
    if (!row) return {};
    switch (selector) {
        case FieldDpt:
            return row->text(QStringLiteral("E_Dpt"));
        case FieldPost:
            return row->text(QStringLiteral("E_Post"));
        case FieldName:
            return row->text(QStringLiteral("E_Name"));
        default:
            return {};
    }
}

}  // namespace zelta::app
