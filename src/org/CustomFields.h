#pragma once

#include <QString>
#include <array>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::org {

// The captions of the sixteen custom staff fields E_Self1..E_Self16, kept in the one row of
// SelfInfo (SI_Self1..SI_Self16): 1-10 text fields, 11-14 dates, 15-16 memos.
inline constexpr int kCustomFieldCount = 16;
using CustomCaptions = std::array<QString, kCustomFieldCount>;

// The captions; empty texts when the table has no row yet.
CustomCaptions readCustomCaptions(db::Database& db);

// Writes the captions into the row (creating it on an empty table). "保存失败!" on error.
db::Outcome saveCustomCaptions(db::Database& db, const CustomCaptions& captions);

// The caption shown beside custom field `number` (1..16) when SelfInfo leaves it empty,
// e.g. "自定义字符1", "自定义日期1", "自定义备注1".
QString defaultCustomCaption(int number);

}  // namespace zelta::org
