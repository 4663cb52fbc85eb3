/*
 * Writes and reads the audit log, and can install a server function for logging. record must run
 * inside the caller's transaction. With server roles active it calls zelta_audit; otherwise it
 * inserts the row directly, stamping local time and the actor set by setActor. installServerGuard
 * creates that function, denies the group direct writes on AuditLog and limits reads by policy.
 * list filters entries by date, user name and kind, newest id first.
 */
#include "db/AuditTrail.h"

#include <QDateTime>
#include <QObject>

#include "db/ServerRoles.h"

namespace zelta::db::audit {

namespace {

// The name of the program's own work (the admin tool), which has no employee behind it.
QString programName() { return QStringLiteral("zelta-admin"); }

// Holds the actor id for every later record call; it stays 0 until setActor is called.
qint64 g_actor = 0;

}  // namespace

QString kindText(Kind kind) {
    switch (kind) {
        case Kind::LoginCreated: return QObject::tr("新建登录");
        case Kind::LoginRenamed: return QObject::tr("登录名变更");
        case Kind::LoginSuspended: return QObject::tr("停用登录（待岗）");
        case Kind::LoginReinstated: return QObject::tr("恢复登录（上岗）");
        case Kind::LoginDeleted: return QObject::tr("删除登录");
        case Kind::PasswordReset: return QObject::tr("重置密码");
        case Kind::RightsChanged: return QObject::tr("操作权限变更");
        case Kind::DataScopeChanged: return QObject::tr("数据权限变更");
        case Kind::ProjectCreated: return QObject::tr("新建考核项目");
        case Kind::ProjectStarted: return QObject::tr("启动考核");
        case Kind::ProjectRestarted: return QObject::tr("重新启动考核");
        case Kind::ProjectEnded: return QObject::tr("结束考核");
        case Kind::ProjectCopied: return QObject::tr("复制考核项目");
        case Kind::ProjectDeleted: return QObject::tr("删除考核项目");
        case Kind::TableDeleted: return QObject::tr("删除考核表");
        case Kind::PayGenerated: return QObject::tr("生成绩效工资");
        case Kind::PaySheetDeleted: return QObject::tr("删除工资表");
        case Kind::EmployeePayDeleted: return QObject::tr("删除员工工资");
        case Kind::PayCardEdited: return QObject::tr("修改工资");
        case Kind::StaffImported: return QObject::tr("导入人员");
        case Kind::KpisImported: return QObject::tr("导入考核指标");
    }
    return {};
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = [] {
        std::vector<Kind> k;
        // Assumes the Kind values run without gaps from LoginCreated to KpisImported; each integer
        // in that range is cast back to a Kind.
        for (int i = int(Kind::LoginCreated); i <= int(Kind::KpisImported); ++i) k.push_back(Kind(i));
        return k;
    }();
    return all;
}

void setActor(qint64 eId) { g_actor = eId; }
qint64 actor() { return g_actor; }

void record(Database& db, const Entry& e) {
    // Throws when no transaction is open, so a log row is only written together with the change it
    // records.
    if (!db.inTransaction())
        throw DbError(QStringLiteral("操作日志只能在所记录的修改的事务中写入"));
    if (roles::active(db)) {
        // Logins may not write the table; the server's function writes it for them and
        // stamps who and when itself.
        db.select(QStringLiteral("select zelta_audit(?,?,?,?,?,?,?)"),
                  {int(e.kind), e.objectId, e.object, e.oldValue, e.newValue, e.memo, actor()});
        return;
    }
    // The name comes from the actor's Employee row. When no row matches, as with the default actor
    // 0, the name falls back to programName().
    db.exec(QStringLiteral("insert into AuditLog(AL_Time,AL_UserID,AL_UserName,AL_Kind,AL_ObjectID,AL_Object,"
                           "AL_OldValue,AL_NewValue,AL_Memo) values (?,?,coalesce((select E_Name from Employee "
                           "where E_ID=?),?),?,?,?,?,?,?)"),
            {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), actor(), actor(),
             programName(), int(e.kind), e.objectId, e.object, e.oldValue, e.newValue, e.memo});
}

void installServerGuard(Database& db, const QString& groupRole) {
    // DDL takes no parameters: the names spliced below are quoted by the server itself.
    const QString group = db.scalar(QStringLiteral("select quote_ident(?)"), {groupRole}).toString();
    const QString schema = db.scalar(QStringLiteral("select quote_ident(current_schema())")).toString();
    // The function runs with its owner's rights and a search_path pinned to the current schema.
    // The server's zelta_me() picks the user id, and p_actor is used only when it returns null.
    db.exec(QStringLiteral(
                "create or replace function zelta_audit(p_kind integer, p_object_id bigint, p_object text, "
                "p_old text, p_new text, p_memo text, p_actor bigint) returns void language plpgsql "
                "security definer set search_path = %1, pg_temp as $f$\n"
                "declare who integer := coalesce(zelta_me(), p_actor::integer);\n"
                "begin\n"
                "  insert into AuditLog(AL_Time,AL_UserID,AL_UserName,AL_Kind,AL_ObjectID,AL_Object,AL_OldValue,"
                "AL_NewValue,AL_Memo) values (to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), who, "
                "coalesce((select E_Name from Employee where E_ID = who order by E_ID limit 1), 'zelta-admin'), "
                "p_kind, p_object_id, p_object, p_old, p_new, p_memo);\n"
                "end $f$")
                .arg(schema));
    // Only the group may execute the function, and it may no longer insert, update, delete or
    // truncate AuditLog directly.
    db.exec(QStringLiteral("revoke all on function zelta_audit(integer,bigint,text,text,text,text,bigint) from public"));
    db.exec(QStringLiteral("grant execute on function zelta_audit(integer,bigint,text,text,text,text,bigint) to %1")
                .arg(group));
    db.exec(QStringLiteral("revoke insert, update, delete, truncate on AuditLog from %1").arg(group));
    // Row level security with this single select policy lets group members read rows only when
    // zelta_right_scope gives a value above 0.
    db.exec(QStringLiteral("alter table AuditLog enable row level security"));
    db.exec(QStringLiteral("drop policy if exists zelta_read on AuditLog"));
    db.exec(QStringLiteral("create policy zelta_read on AuditLog for select to %1 using "
                           "((select zelta_right_scope('{0}')) > 0)")
                .arg(group));
}

QString employeeLabel(Database& db, qint64 eId) {
    const auto r = db.selectOne(QStringLiteral("select E_Name,E_Num from V_EmpDirectory where E_ID=?"), {eId});
    // An id with no directory row is shown as "E_ID=" followed by the number.
    if (!r) return QStringLiteral("E_ID=%1").arg(eId);
    return QStringLiteral("%1（%2）").arg(r->text(QStringLiteral("E_Name")), r->text(QStringLiteral("E_Num")));
}

std::vector<Row> list(Database& db, const Filter& f) {
    QString sql = QStringLiteral(
        "select AL_ID,AL_Time,AL_UserID,AL_UserName,AL_Kind,AL_ObjectID,AL_Object,AL_OldValue,AL_NewValue,AL_Memo "
        "from AuditLog where 1=1");
    Params params;
    if (f.from.isValid()) {
        sql += QStringLiteral(" and AL_Time>=?");
        params << f.from.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (f.to.isValid()) {
        sql += QStringLiteral(" and AL_Time<?");
        // The end day is moved one day on and compared with "<". An entry stamped at 23:59:59 on
        // the last day still matches, because its 'yyyy-MM-dd HH:mm:ss' text sorts before the next
        // day's date.
        params << f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!f.userName.isEmpty()) {
        sql += QStringLiteral(" and AL_UserName=?");
        params << f.userName;
    }
    if (f.kind != 0) {
        sql += QStringLiteral(" and AL_Kind=?");
        params << f.kind;
    }
    sql += QStringLiteral(" order by AL_ID desc limit ?");
    // A limit of 0 or below becomes 1, so at least the newest entry can come back.
    params << qMax(1, f.limit);
    std::vector<Row> out;
    QSqlQuery q = db.run(sql, params);
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.time = q.value(1).toString();
        r.userId = q.value(2).toLongLong();
        r.userName = q.value(3).toString();
        r.kind = Kind(q.value(4).toInt());
        r.objectId = q.value(5).toLongLong();
        r.object = q.value(6).toString();
        r.oldValue = q.value(7).toString();
        r.newValue = q.value(8).toString();
        r.memo = q.value(9).toString();
        out.push_back(std::move(r));
    }
    return out;
}

QStringList userNames(Database& db) {
    QStringList names;
    // Each distinct user name in the log appears once, in sorted order.
    for (const db::Row& r : db.select(QStringLiteral("select distinct AL_UserName from AuditLog order by AL_UserName")))
        names << r.text(QStringLiteral("AL_UserName"));
    return names;
}

}  // namespace zelta::db::audit
