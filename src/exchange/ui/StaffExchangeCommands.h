#pragma once

#include <vector>

#include "db/Database.h"

class QWidget;

namespace zelta::org {
class StaffListModel;
}

namespace zelta::exchange {

// The staff window's "导出员工" and "导入员工". Each asks its questions through the
// program's Prompter, shows progress over `parent` and reports the outcome.

// 导出员工: asks where to save (default 员工资料.xlsx in the home folder), writes the
// employees `ids` in the order given, then opens the workbook with the desktop's program for
// it when there is one. Does nothing for an empty list. True when a file was written.
bool ExportStaffCommand(QWidget* parent, db::Database& db, const std::vector<qint64>& ids);
// The same for the rows the staff list shows (its filter applied), in the list's order.
bool ExportStaffCommand(QWidget* parent, db::Database& db, const org::StaffListModel& list);

// 导入员工: asks for a workbook (.xlsx, .xls, .txt, .csv), imports it with a progress dialog
// that can stop it, and shows "共:{n}人,成功导入:{m}人!" (or "打开失败！"). The new employees
// wait for a post (待岗). True when anyone was added, so the caller reads its list again.
bool ImportStaffCommand(QWidget* parent, db::Database& db);

// Hands both commands to the staff window (TfrmEmpInfo), whose "导入员工" and "导出员工"
// stay disabled until then: export writes the list as shown, import reads the list again
// afterwards. Called once at start-up with the other window registrations.
void registerStaffExchangeCommands();

}  // namespace zelta::exchange
