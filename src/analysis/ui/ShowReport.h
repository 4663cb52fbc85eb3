#pragma once

namespace zelta::db {
class Database;
}

namespace zelta::analysis {

class CaseWindow;
class CompareWindow;
class CountWindow;

// "报 表" of a statistics window: fills the window's report layout (made on the first request
// and kept as the window's child until it closes) from its current result and titles, and shows
// it in the preview.
void ShowReport(CompareWindow& window, db::Database& db);
void ShowReport(CountWindow& window, db::Database& db);
void ShowReport(CaseWindow& window, db::Database& db);

}  // namespace zelta::analysis
