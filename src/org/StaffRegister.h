#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/EmployeeRecord.h"
#include "org/StaffAccounts.h"

namespace zelta::org {

// The staff register: employees created on a post with their placement, login and rights;
// edited, deleted, suspended (待岗), moved and put back on a post (上岗). Every operation
// that writes several rows runs in one transaction, so an employee is never left with a
// placement but no login, or a login but no rights.

// A post as the placement needs it, read from the tree (never trusted from a window).
struct PostInfo {
    qint64 id = 0;
    QString path;
    int level = 0;
    QString name;      // ST_Info of the post: E_Post
    QString unitName;  // ST_Info of the unit holding it: E_Dpt
};
// The post `postId`; nullopt when the node is missing, is not a post, or sits where no unit
// holds it. With `lock`, inside a transaction, the post's and its unit's rows stay locked
// until commit, so nobody deletes, moves or renames them under the caller's writes.
std::optional<PostInfo> readPost(db::Database& db, qint64 postId, bool lock = false);

// True when no employee but `eId` (0 for a new one) has `number`; letter case and
// surrounding blanks do not make two numbers different.
bool IsStaffNumberFree(db::Database& db, const QString& number, qint64 eId);

// Inside a transaction that checks a staff number and then writes it: until commit, no other
// user's check-and-write of a staff number runs, so two users cannot both find a number free
// and both take it.
void LockStaffNumbers(db::Database& db);

// The save checks of the staff form, in order: name, staff number, duplicate number.
// Returns the warning to show, or an empty text when the record may be saved. The duplicate
// check is made again inside the save's transaction, under LockStaffNumbers.
QString checkEmployee(db::Database& db, const EmployeeRecord& record);

struct StaffOutcome {
    db::Outcome outcome;
    bool refused = false;  // a check failed (show a warning), not the database (show an error)
    qint64 eId = 0;        // the employee created

    explicit operator bool() const { return outcome.ok; }
    const QString& message() const { return outcome.message; }
    static StaffOutcome warning(const QString& text) {
        return {db::Outcome::failure(text), true, 0};
    }
};

// Creates an employee. On a post: active, with E_Dpt/E_Post of the post, his placement, his
// login (U_Name = staff number) and one rights row per action. Without a post (the staff
// import): suspended, with no placement, login or rights until he is put on a post.
// Name and staff number are stored trimmed. Fails as a whole: "保存失败!".
StaffOutcome CreateEmployee(db::Database& db, const EmployeeRecord& record,
                            std::optional<qint64> postId);

// The writes of CreateEmployee without its checks and without a transaction of its own, for
// work that runs many employees in one transaction (the staff import): the Employee row
// (name and number trimmed; without a post suspended, with a blank unit and post) and, on a
// post, his placement, login and rights. Throws db::DbError; the caller rolls back.
qint64 insertEmployeeIn(db::Database& db, const EmployeeRecord& record,
                        const std::optional<PostInfo>& post);

// The same writes through one statement prepared once, for loops over many employees (the
// staff import): insertEmployeeIn is this with a single row. `columns` are the record's
// columns written (the staff form writes every editable one; the import only those a sheet
// carries, the others keep their defaults).
class EmployeeInserter {
  public:
    explicit EmployeeInserter(db::Database& db,
                              const QStringList& columns = EmployeeRecord::editableColumns());
    qint64 insert(const EmployeeRecord& record, const std::optional<PostInfo>& post);

  private:
    db::Database& db_;
    std::vector<int> positions_;
    db::Statement insert_;
    AccountWriter accounts_;
};

// Saves the editable columns of record.id; the login name follows the staff number. One
// transaction: "保存失败!".
StaffOutcome UpdateEmployee(db::Database& db, const EmployeeRecord& record);

// Removes the employee with his placement, account-set membership, login and rights.
// Appraisal and pay history stays. "删除失败,请重试!".
db::Outcome DeleteEmployee(db::Database& db, qint64 eId);

// 待岗: no placement, login, rights or account set; E_Dpt/E_Post a single blank; E_State 1.
// "操作失败!".
db::Outcome SuspendEmployee(db::Database& db, qint64 eId);

// Moves an active employee to another post: placement and E_Dpt/E_Post. A suspended
// employee is refused (he is put back with ReinstateEmployee). "保存失败!".
db::Outcome MoveEmployeeToPost(db::Database& db, qint64 eId, qint64 postId);

// 上岗: a suspended employee gets a placement on the post, E_Dpt/E_Post, E_State 0, a new
// login and one rights row per action. An active employee is refused. "上岗失败!".
db::Outcome ReinstateEmployee(db::Database& db, qint64 eId, qint64 postId);

// The whole row of one employee; nullopt when he does not exist.
std::optional<EmployeeRecord> readEmployee(db::Database& db, qint64 eId);

// Reads a photo from an image file for E_Photo. Accepts BMP, PNG, JPEG and GIF files up to
// kMaxPhotoBytes; anything else is refused with the text to show.
inline constexpr qint64 kMaxPhotoBytes = 4 * 1024 * 1024;
db::Outcome readPhotoFile(const QString& path, QByteArray* bytes);

}  // namespace zelta::org
