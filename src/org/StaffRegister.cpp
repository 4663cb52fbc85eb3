/*
 * Keeps the staff register: it creates, edits, deletes, suspends, moves and reinstates employees,
 * reads posts and employee rows, and loads photos. Each write runs in db::tryInTransaction and
 * reads the rows it depends on locked, so a change made meanwhile by another user is refused
 * instead of written over. Staff numbers are checked once before the transaction for a quick
 * warning, and again inside it under a named lock. Placement, login and rights rows come from
 * StaffAccounts, and login changes are written to the audit trail in the same transaction.
 */
#include "org/StaffRegister.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "db/AuditTrail.h"
#include "db/ServerRoles.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffAccounts.h"

namespace zelta::org {

namespace {

// Fixed texts of the staff form; the engine's own text follows on a new line.
QString saveFailed() {
    return QStringLiteral("保存失败!");
}
QString withEngineText(const QString& fixed) {
    return fixed + QLatin1Char('\n');
}

// Both the blank of a suspended employee's unit and post.
const QString kBlank = QStringLiteral(" ");

// Returns nullopt only when the row is missing, so callers can tell a missing employee from state
// 0. With lock, the row is read for update.
std::optional<int> stateOf(db::Database& db, qint64 eId, bool lock = false) {
    const auto row = db.selectOne(
        QStringLiteral("select E_State from Employee where E_ID=?") + (lock ? db.forUpdate() : QString()),
        {eId});
    if (!row) return std::nullopt;
    // A null state reads as active.
    return row->isNull(QStringLiteral("E_State")) ? 0 : row->integer(QStringLiteral("E_State"));
}

// A post "B" in unit "A" gives "A/B", the text the audit records.
QString postText(const PostInfo& post) { return post.unitName + QLatin1Char('/') + post.name; }

// The login name of an employee, empty without a login.
QString loginOf(db::Database& db, qint64 eId) {
    return db.scalar(QStringLiteral("select U_Name from UserTable where E_ID=? order by E_ID"), {eId}).toString();
}

// The placement on `post` (an old one is replaced) and the names of his unit and post.
void placeOnPost(db::Database& db, qint64 eId, const PostInfo& post) {
    // The old placement goes first so EmpSys keeps one row for him. The unit and post names are
    // then copied onto Employee for the lists.
    db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {eId});
    writePlacement(db, eId, placementForPost(post.id, post.path, post.level));
    db.exec(QStringLiteral("update Employee set E_Dpt=?,E_Post=? where E_ID=?"),
            {post.unitName, post.name, eId});
}

}  // namespace

std::optional<PostInfo> readPost(db::Database& db, qint64 postId, bool lock) {
    // On a secured server the staff register may read the tree but not lock it itself: the
    // server locks the post and its unit for it.
    const bool serverLocks = lock && db::roles::active(db);
    // With server roles the lock is asked of zelta_lock_post and no for-update is appended.
    // Without them, both reads below are for update.
    if (serverLocks) db.scalar(QStringLiteral("select zelta_lock_post(cast(? as integer))"), {postId});
    const QString forUpdate = lock && !serverLocks ? db.forUpdate() : QString();
    const auto row = db.selectOne(
        QStringLiteral("select ST_ID,ST_IDClass,ST_NowLevel,ST_Path,ST_Parent,ST_Info from SysTree "
                       "where ST_ID=?") + forUpdate,
        {postId});
    // A missing node or one that is not a post gives nullopt, as do the level and parent checks
    // below.
    if (!row || row->integer(QStringLiteral("ST_IDClass")) != PostNode) return std::nullopt;
    PostInfo p;
    p.id = postId;
    p.level = row->integer(QStringLiteral("ST_NowLevel"));
    p.path = row->text(QStringLiteral("ST_Path"));
    p.name = row->text(QStringLiteral("ST_Info"));
    // A post hangs below a unit; directly below the root no unit would hold it.
    if (p.level < 2 || p.level > kMaxUnitLevel + 1) return std::nullopt;
    // The unit is the node whose ST_Path equals the post's ST_Parent. If it is missing or not a
    // unit, the post is refused.
    const auto unit = db.selectOne(
        QStringLiteral("select ST_Info,ST_IDClass from SysTree where ST_Path=? order by ST_ID") + forUpdate,
        {row->text(QStringLiteral("ST_Parent"))});
    if (!unit || unit->integer(QStringLiteral("ST_IDClass")) != UnitNode) return std::nullopt;
    p.unitName = unit->text(QStringLiteral("ST_Info"));
    return p;
}

bool IsStaffNumberFree(db::Database& db, const QString& number, qint64 eId) {
    // Only the given number is trimmed, and case is ignored, so " a1" collides with a stored "A1".
    // The employee's own row is left out so he keeps his number, and eId 0 checks a new one.
    const QString n = number.trimmed();
    const auto hit = db.selectOne(
        QStringLiteral(
            "select E_ID from Employee where lower(E_Num)=lower(?) and E_ID<>? order by E_ID"),
        {n, eId});
    return !hit.has_value();
}

void LockStaffNumbers(db::Database& db) {
    // Taken inside the write transaction before the number is checked again, so concurrent saves
    // of staff numbers are checked one after another.
    db.lockName(QStringLiteral("zelta.staff-numbers"));
}

// The first failing check wins: name, then number, then uniqueness.
QString checkEmployee(db::Database& db, const EmployeeRecord& record) {
    if (record.name.trimmed().isEmpty()) return QStringLiteral("姓名不能为空!");
    if (record.num.trimmed().isEmpty()) return QStringLiteral("员工编号不能为空!");
    if (!IsStaffNumberFree(db, record.num, record.id)) return QStringLiteral("员工编号有重复!");
    return {};
}

namespace {

QString employeeInsertSql(QStringList columns) {
    // columns is taken by value, so the caller's list is untouched. [E_Name, E_Num] gives "insert
    // into Employee(E_Name,E_Num,E_State,E_Dpt,E_Post) values (?,?,?,?,?) returning E_ID".
    columns << QStringLiteral("E_State") << QStringLiteral("E_Dpt") << QStringLiteral("E_Post");
    const QString marks =
        QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(',');
    return QStringLiteral("insert into Employee(%1) values (%2) returning E_ID")
        .arg(columns.join(','), marks);
}

}  // namespace

// The record positions of the columns are computed once and the insert is prepared once, for loops
// over many employees.
EmployeeInserter::EmployeeInserter(db::Database& db, const QStringList& columns)
    : db_(db),
      positions_(EmployeeRecord::positionsOf(columns)),
      insert_(db.prepare(employeeInsertSql(columns))),
      accounts_(db) {}

qint64 EmployeeInserter::insert(const EmployeeRecord& record, const std::optional<PostInfo>& post) {
    db::Params params = record.valuesAt(positions_);
    // These three values follow the record's in column order. With a post they are state 0 and its
    // unit and post names; without one they are state 1 and blanks, as for a suspended employee.
    params << (post ? 0 : 1) << (post ? post->unitName : kBlank) << (post ? post->name : kBlank);
    const qint64 eId = insert_.executeReturningId(params);
    // Only a placed employee gets a placement, a login and rights.
    if (post) {
        accounts_.placement(eId, placementForPost(post->id, post->path, post->level));
        accounts_.login(eId);
    }
    return eId;
}

qint64 insertEmployeeIn(db::Database& db, const EmployeeRecord& record,
                        const std::optional<PostInfo>& post) {
    return EmployeeInserter(db).insert(record, post);
}

StaffOutcome CreateEmployee(db::Database& db, const EmployeeRecord& input,
                            std::optional<qint64> postId) {
    EmployeeRecord record = input;
    // A zero id makes the check treat the record as new, so no existing employee is left out of
    // the number search.
    record.id = 0;
    if (const QString refusal = checkEmployee(db, record); !refusal.isEmpty())
        return StaffOutcome::warning(refusal);

    // The post is read and locked inside the insert's transaction, so a post that another
    // user deletes meanwhile cannot end up with a holder.
    qint64 eId = 0;
    bool noPost = false;
    bool taken = false;
    // The flags let the lambda end early with a reason; they are read only after the transaction
    // has returned.
    const db::Outcome o = db::tryInTransaction(db, withEngineText(saveFailed()), [&] {
        LockStaffNumbers(db);
        if (!IsStaffNumberFree(db, record.num, 0)) {
            taken = true;  // another user took it since the check above
            return;
        }
        std::optional<PostInfo> post;
        if (postId) {
            post = readPost(db, *postId, true);
            if (!post) {
                noPost = true;
                return;
            }
        }
        eId = insertEmployeeIn(db, record, post);
        // Only a placed employee gets a login, so only then is its creation audited.
        if (post)
            db::audit::record(db, {db::audit::Kind::LoginCreated, eId, db::audit::employeeLabel(db, eId), {},
                                   loginOf(db, eId), postText(*post)});
    });
    // A failed transaction reports its outcome with id 0 before the flags are looked at.
    if (!o) return {o, false, 0};
    if (taken) return StaffOutcome::warning(QStringLiteral("员工编号有重复!"));
    if (noPost) return StaffOutcome::warning(QStringLiteral("新增失败,无法确定岗位信息!"));
    return {o, false, eId};
}

StaffOutcome UpdateEmployee(db::Database& db, const EmployeeRecord& record) {
    if (const QString refusal = checkEmployee(db, record); !refusal.isEmpty())
        return StaffOutcome::warning(refusal);
    // Each editable column gets a mark, and the id is bound last for the where.
    QStringList sets;
    for (const QString& c : EmployeeRecord::editableColumns()) sets << c + QStringLiteral("=?");
    db::Params params = record.editableValues();
    params << record.id;
    const QString update =
        QStringLiteral("update Employee set %1 where E_ID=?").arg(sets.join(','));
    bool missing = false;
    bool taken = false;
    const db::Outcome o = db::tryInTransaction(db, withEngineText(saveFailed()), [&] {
        LockStaffNumbers(db);
        if (!IsStaffNumberFree(db, record.num, record.id)) {
            taken = true;  // another user took it since the check above
            return;
        }
        // The old login name is read before the update so a rename can be audited.
        const QString oldLogin = loginOf(db, record.id);
        // No updated row means another user deleted the employee.
        if (db.exec(update, params) == 0) {
            missing = true;
            return;
        }
        // The login name follows the trimmed staff number; without a login row nothing changes.
        db.exec(QStringLiteral("update UserTable set U_Name=? where E_ID=?"),
                {record.num.trimmed(), record.id});
        if (!oldLogin.isEmpty() && oldLogin != record.num.trimmed())
            db::audit::record(db, {db::audit::Kind::LoginRenamed, record.id, db::audit::employeeLabel(db, record.id),
                                   oldLogin, record.num.trimmed(), {}});
        db::roles::syncLogin(db, record.id);  // the server role follows its login's name
    });
    // The flags count only when the transaction itself succeeded.
    if (o && taken) return StaffOutcome::warning(QStringLiteral("员工编号有重复!"));
    if (o && missing)
        return {
            db::Outcome::failure(withEngineText(saveFailed()) + QStringLiteral("该员工已不存在。")),
            false, 0};
    return {o, false, record.id};
}

db::Outcome DeleteEmployee(db::Database& db, qint64 eId) {
    return db::tryInTransaction(db, withEngineText(QStringLiteral("删除失败,请重试!")), [&] {
        // The optional is tested, not the state, so the deletion is audited for any existing
        // employee, and his row is locked while the dependent rows go.
        if (stateOf(db, eId, true))
            db::audit::record(db, {db::audit::Kind::LoginDeleted, eId, db::audit::employeeLabel(db, eId),
                                   loginOf(db, eId), {}, {}});
        // Dependent rows are removed before the Employee row.
        db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from ExamEmpAccTem where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from UserTable where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from UserRight where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from Employee where E_ID=?"), {eId});
        db::roles::syncLogin(db, eId);  // his server role goes with him
    });
}

db::Outcome SuspendEmployee(db::Database& db, qint64 eId) {
    return db::tryInTransaction(db, withEngineText(QStringLiteral("操作失败!")), [&] {
        const auto r = db.selectOne(
            QStringLiteral("select E_State,E_Dpt,E_Post from Employee where E_ID=?") + db.forUpdate(), {eId});
        // Suspending an already suspended employee writes no audit. The old unit and post are
        // recorded before they are blanked.
        if (r && r->integer(QStringLiteral("E_State")) != 1)
            db::audit::record(db, {db::audit::Kind::LoginSuspended, eId, db::audit::employeeLabel(db, eId),
                                   loginOf(db, eId), {},
                                   r->text(QStringLiteral("E_Dpt")) + QLatin1Char('/') + r->text(QStringLiteral("E_Post"))});
        db.exec(QStringLiteral("update Employee set E_State=1,E_Dpt=?,E_Post=? where E_ID=?"),
                {kBlank, kBlank, eId});
        // Login, placement, exam rows and rights are all removed, so a suspended employee owns no
        // account rows.
        db.exec(QStringLiteral("delete from UserTable where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from EmpSys where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from ExamEmpAccTem where E_ID=?"), {eId});
        db.exec(QStringLiteral("delete from UserRight where E_ID=?"), {eId});
        db::roles::syncLogin(db, eId);  // his server role can no longer log in
    });
}

namespace {

// Moves or reinstates inside one transaction: the post and the employee's state are read on
// locked rows, so a post deleted or an employee suspended by another user meanwhile is
// refused instead of being written over.
db::Outcome changePost(db::Database& db, qint64 eId, qint64 postId, const QString& failed, int wantedState,
                       const QString& wrongState, void (*write)(db::Database&, qint64, const PostInfo&)) {
    QString refusal;
    const db::Outcome o = db::tryInTransaction(db, failed, [&] {
        // The post is read first and then the state, both locked. The first refusal ends the work.
        const auto post = readPost(db, postId, true);
        if (!post) {
            refusal = QStringLiteral("所选节点不是岗位。");
            return;
        }
        const auto state = stateOf(db, eId, true);
        if (!state) {
            refusal = QStringLiteral("该员工已不存在。");
            return;
        }
        if (*state != wantedState) {
            refusal = wrongState;
            return;
        }
        write(db, eId, *post);
    });
    if (!o) return o;
    // A refusal becomes a failure with the fixed text in front, for example "保存失败!\n" followed by
    // "所选节点不是岗位。".
    if (!refusal.isEmpty()) return db::Outcome::failure(failed + refusal);
    return o;
}

}  // namespace

db::Outcome MoveEmployeeToPost(db::Database& db, qint64 eId, qint64 postId) {
    // Only an active employee (state 0) can be moved.
    return changePost(db, eId, postId, withEngineText(saveFailed()), 0,
                      QStringLiteral("该员工处于待岗状态,请使用上岗。"), &placeOnPost);
}

db::Outcome ReinstateEmployee(db::Database& db, qint64 eId, qint64 postId) {
    // Only a suspended employee (state 1) can be reinstated. The lambda captures nothing, so it
    // converts to the function pointer that changePost takes.
    return changePost(db, eId, postId, withEngineText(QStringLiteral("上岗失败!")), 1,
                      QStringLiteral("该员工不在待岗状态。"), [](db::Database& db, qint64 eId, const PostInfo& post) {
                          // Whatever an older version may have left behind goes first, so he
                          // ends with exactly one placement, one login and one set of rights.
                          db.exec(QStringLiteral("delete from UserTable where E_ID=?"), {eId});
                          db.exec(QStringLiteral("delete from UserRight where E_ID=?"), {eId});
                          placeOnPost(db, eId, post);
                          // The state is set before createLogin, which copies the staff number
                          // from this row and grants only the default actions.
                          db.exec(QStringLiteral("update Employee set E_State=0 where E_ID=?"), {eId});
                          createLogin(db, eId);
                          db::audit::record(db, {db::audit::Kind::LoginReinstated, eId,
                                                 db::audit::employeeLabel(db, eId), {}, loginOf(db, eId),
                                                 postText(post)});
                      });
}

std::optional<EmployeeRecord> readEmployee(db::Database& db, qint64 eId) {
    const auto row = db.selectOne(QStringLiteral("select * from Employee where E_ID=?"), {eId});
    if (!row) return std::nullopt;
    return EmployeeRecord::fromRow(*row);
}

db::Outcome readPhotoFile(const QString& path, QByteArray* bytes) {
    QFile f(path);
    // The size is checked before opening, so an oversized file is refused without reading it.
    if (QFileInfo(path).size() > kMaxPhotoBytes)
        return db::Outcome::failure(QStringLiteral("照片文件过大,不能超过4MB!"));
    if (!f.open(QIODevice::ReadOnly))
        return db::Outcome::failure(QStringLiteral("无法读取照片文件:") + f.errorString());
    // Reading at most one byte past the limit catches a file that grew after the size check.
    const QByteArray data = f.read(kMaxPhotoBytes + 1);
    if (data.size() > kMaxPhotoBytes)
        return db::Outcome::failure(QStringLiteral("照片文件过大,不能超过4MB!"));
    // The leading bytes are matched against the signatures of the formats named in the message;
    // anything else is refused.
    const bool known = data.startsWith("BM") || data.startsWith("\x89PNG\r\n\x1a\n") ||
                       data.startsWith("\xff\xd8\xff") || data.startsWith("GIF87a") ||
                       data.startsWith("GIF89a");
    if (!known)
        return db::Outcome::failure(
            QStringLiteral("不支持的图片格式,请选择BMP、PNG、JPG或GIF文件!"));
    *bytes = data;
    // bytes is written only on success.
    return db::Outcome::success();
}

}  // namespace zelta::org
