#include "setup/ServerSecurity.h"

#include <QStringList>

#include "app/ActionIndex.h"
#include "db/AuditTrail.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "org/StaffAccounts.h"

namespace zelta::setup::security {

namespace {

namespace a = app::action;

QString intArray(std::initializer_list<int> actions) {
    QStringList parts;
    for (int x : actions) parts << QString::number(x);
    return QStringLiteral("'{%1}'::integer[]").arg(parts.join(QLatin1Char(',')));
}

// Who sees appraisal results and pay within his data scope: table designers, the pay
// windows and the analysis windows. The project manager sees every object: he starts and
// ends projects for the whole organization.
QString readerActions() {
    return intArray({a::TableDes, a::PostClass, a::ExamAccTem, a::ExamEmpSet, a::ExamPayMag, a::Q_OgnCompare,
                     a::Q_OgnCount, a::Q_OgnCase, a::Q_EmpCompare, a::Q_EmpCount, a::Q_EmpCase, a::Q_OgnSearch,
                     a::Q_EmpSearch});
}
QString payActions() { return intArray({a::PostClass, a::ExamAccTem, a::ExamEmpSet, a::ExamPayMag}); }

// The helper functions. {S} is the quoted schema, {TAG} and {GROUP} quoted literals.
// Every one that reads the program's tables runs as its owner (security definer) with a
// fixed search path, so the policies that call it are not themselves subject to policies.
const char* const kFunctions[] = {
    R"SQL(create table if not exists ZeltaLoginRole (E_ID integer primary key, RoleName varchar(63) not null unique))SQL",

    // The role of a login: the same rule as the program's.
    R"SQL(create or replace function zelta_role_name(login text) returns text language sql immutable
set search_path = pg_catalog as $f$
  select {TAG} || '.' || case when login ~ '^[A-Za-z0-9_]{1,30}$'
    then translate(login, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
    else '#' || left(encode(sha256(convert_to(translate(login, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ',
      'abcdefghijklmnopqrstuvwxyz'), 'UTF8')), 'hex'), 24) end
$f$)SQL",

    // The employee the connected role logs in for; null for the owner and other roles.
    R"SQL(create or replace function zelta_me() returns integer language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
begin
  return (select E_ID from ZeltaLoginRole where RoleName = (session_user::text collate "default"));
end
$f$)SQL",

    // 0 when the user holds none of `actions`, else his data scope (1 to 3). A right is held
    // as the main window grants it: some row grants it and no row refuses it.
    R"SQL(create or replace function zelta_right_scope(actions integer[]) returns integer language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me();
begin
  -- The user's id as a value, not a joined row: the rights are then found through their
  -- index instead of a scan of every user's rights.
  if me is null then return 0; end if;
  return (select case when exists (select 1 from UserRight r where r.E_ID = me and r.F_Actions = any(actions)
                           group by r.F_Actions having bool_and(r.UR_IsRight <> 0))
    then coalesce((select case when u.UR_DBRight between 1 and 3 then u.UR_DBRight else 1 end
                   from UserTable u where u.E_ID = me order by u.E_ID limit 1), 1)
    else 0 end);
end
$f$)SQL",

    // The unit of the user's own organization ({level, ST_ID}), as the scoped trees take it:
    // the unit that directly holds his post. Null without a placement.
    R"SQL(create or replace function zelta_own_unit(out lvl integer, out unit integer) language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare es integer[];
begin
  select array[ES_0,ES_1,ES_2,ES_3,ES_4,ES_5,ES_6,ES_7,ES_8,ES_9,ES_10] into es
    from EmpSys where E_ID = zelta_me() order by E_ID limit 1;
  if es is null then return; end if;
  lvl := 10;
  for j in 0..10 loop
    if es[j + 1] = 0 then lvl := j - 1; exit; end if;
  end loop;
  if lvl < 1 or es[lvl + 1] = 0 then lvl := null; return; end if;
  unit := es[lvl + 1];
end
$f$)SQL",

    // Employees placed under the user's own unit, when he holds one of `actions` with data
    // scope 2 (own organization); nobody otherwise.
    R"SQL(create or replace function zelta_scope_staff(actions integer[]) returns setof integer language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
declare o record;
begin
  if zelta_right_scope(actions) <> 2 then return; end if;
  select * into o from zelta_own_unit();
  if o.lvl is null then return; end if;
  return query execute format('select E_ID from EmpSys where ES_%s = $1', o.lvl) using o.unit;
end
$f$)SQL",

    // Units at or under the user's own unit, likewise.
    R"SQL(create or replace function zelta_scope_units(actions integer[]) returns setof integer language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
declare o record; p text;
begin
  if zelta_right_scope(actions) <> 2 then return; end if;
  select * into o from zelta_own_unit();
  if o.lvl is null then return; end if;
  select ST_Path into p from SysTree where ST_ID = o.unit;
  if p is null then return; end if;
  return query select ST_ID from SysTree where ST_IDClass = 1 and left(ST_Path, length(p)) = p;
end
$f$)SQL",

    // Reads every appraisal object: the project manager, and readers with global scope.
    R"SQL(create or replace function zelta_sees_all() returns boolean language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
begin
  return (select zelta_right_scope('{9}') > 0 or zelta_right_scope({READERS}) = 3);
end
$f$)SQL",

    // Writes every appraisal object: the project manager and designers with global scope.
    R"SQL(create or replace function zelta_writes_all() returns boolean language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
begin
  return (select zelta_right_scope('{9}') > 0 or zelta_right_scope('{10}') = 3);
end
$f$)SQL",

    // Per-row checks: each looks at the one row it is given, through indexes, so a statement
    // pays for the rows it touches and not for the size of the project. The user is looked up
    // inline (a function call per row costs more than the lookup). Like the helpers above
    // they are PL/pgSQL, whose statements are planned once per session, not once per call.
    //
    // The user corrects the object, or is its appraisee.
    R"SQL(create or replace function zelta_reads_object(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select exists (select 1 from ExamObject o, ZeltaLoginRole m where o.EO_ID = eo and m.RoleName = (session_user::text collate "default")
                 and (o.EO_AdminMan = m.E_ID or (o.EO_Class = 1 and o.EO_Accept = m.E_ID))));
end
$f$)SQL",

    // The user evaluates one of the object's tables (self or main).
    R"SQL(create or replace function zelta_evaluates_object(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select exists (select 1 from ExamTable t, ZeltaLoginRole m where t.EO_ID = eo and m.RoleName = (session_user::text collate "default")
                 and (t.ET_AcceptMan = m.E_ID or t.ET_AdminMan = m.E_ID)));
end
$f$)SQL",

    // The user evaluates the table.
    R"SQL(create or replace function zelta_evaluates_table(et integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select exists (select 1 from ExamTable t, ZeltaLoginRole m where t.ET_ID = et and m.RoleName = (session_user::text collate "default")
                 and (t.ET_AcceptMan = m.E_ID or t.ET_AdminMan = m.E_ID)));
end
$f$)SQL",

    // The user evaluates the table, or reads its object whole.
    R"SQL(create or replace function zelta_reads_table(et integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select zelta_evaluates_table(et) or exists (select 1 from ExamTable t where t.ET_ID = et and zelta_reads_object(t.EO_ID)));
end
$f$)SQL",

    // Objects (and their tables) of the employees and units under the user's own unit, when
    // he holds one of `actions` with data scope 2. Only asked for such users.
    R"SQL(create or replace function zelta_scope_objects(actions integer[]) returns setof integer language sql
stable security definer set search_path = {S}, pg_temp as $f$
  select o.EO_ID from ExamObject o where o.EO_Class = 1 and o.EO_Accept in (select zelta_scope_staff(actions))
  union select o.EO_ID from ExamObject o where o.EO_Class = 0 and o.EO_Accept in (select zelta_scope_units(actions))
$f$)SQL",
    R"SQL(create or replace function zelta_scope_tables(actions integer[]) returns setof integer language sql
stable security definer set search_path = {S}, pg_temp as $f$
  select t.ET_ID from ExamTable t where t.EO_ID in (select zelta_scope_objects(actions))
$f$)SQL",

    // Keeps the role of an employee in line with his login row (see ServerRoles.h).
    R"SQL(create or replace function zelta_sync_login(p_eid integer) returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
declare login text; want text; have text;
begin
  if zelta_me() is not null and zelta_right_scope('{0,3}') = 0 then
    raise exception '没有维护登录账号的权限' using errcode = '42501';
  end if;
  select U_Name into login from UserTable where E_ID = p_eid order by E_ID limit 1;
  select RoleName into have from ZeltaLoginRole where E_ID = p_eid;
  if login is not null then
    want := zelta_role_name(login);
    if have is null then
      if exists (select 1 from pg_roles where rolname = want) then
        if not exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid
                       join pg_roles r on r.oid = m.member where g.rolname = {GROUP} and r.rolname = want) then
          raise exception '服务器上已有名为 % 的角色', want using errcode = '42710';
        end if;
        execute format('alter role %I login', want);
        delete from ZeltaLoginRole where RoleName = want;
      else
        execute format('create role %I login in role %I', want, {GROUP});
      end if;
      insert into ZeltaLoginRole(E_ID, RoleName) values (p_eid, want);
    elsif have <> want then
      execute format('alter role %I rename to %I', have, want);
      execute format('alter role %I login', want);
      update ZeltaLoginRole set RoleName = want where E_ID = p_eid;
    else
      execute format('alter role %I login', want);
    end if;
  elsif have is not null then
    if exists (select 1 from Employee where E_ID = p_eid) then
      execute format('alter role %I nologin password null', have);
    else
      execute format('drop role %I', have);
      delete from ZeltaLoginRole where E_ID = p_eid;
    end if;
  end if;
end
$f$)SQL",

    // Sets the password of an employee's role from a SCRAM verifier computed by the client,
    // and whether he must change it at his next login ("!" in U_Pwd). A user sets his own;
    // the permission manager sets anyone's. False when the employee has no login.
    R"SQL(create or replace function zelta_set_login_password(p_eid integer, p_verifier text, p_must boolean)
returns boolean language plpgsql volatile security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me(); r text;
begin
  if me is not null and me <> p_eid and zelta_right_scope('{0}') = 0 then
    raise exception '没有重置密码的权限' using errcode = '42501';
  end if;
  if p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
    raise exception '密码格式无效' using errcode = '22023';
  end if;
  if not exists (select 1 from UserTable where E_ID = p_eid) then return false; end if;
  select RoleName into r from ZeltaLoginRole where E_ID = p_eid;
  if r is null then return false; end if;
  execute format('alter role %I password %L', r, p_verifier);
  update UserTable set U_Pwd = case when p_must then '!' else null end where E_ID = p_eid;
  return true;
end
$f$)SQL",

    // Data scopes and passwords change only through the permission manager (or the
    // functions above, which run as the owner).
    R"SQL(create or replace function zelta_guard_login_row() returns trigger language plpgsql
set search_path = {S}, pg_temp as $f$
begin
  if current_user::text <> session_user::text or zelta_me() is null or zelta_right_scope('{0}') > 0 then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.UR_DBRight is distinct from 1 or new.U_Pwd is not null then
      raise exception '没有设置数据权限的权限' using errcode = '42501';
    end if;
  elsif new.UR_DBRight is distinct from old.UR_DBRight or new.UR_DBRightName is distinct from old.UR_DBRightName
        or new.U_Pwd is distinct from old.U_Pwd then
    raise exception '没有设置数据权限的权限' using errcode = '42501';
  end if;
  return new;
end
$f$)SQL",
    // Scores by their owners: on a row the policies let him update, a self evaluator changes
    // only the self columns, a main evaluator only the main ones, the final corrector only
    // the correction; designers within scope and the project manager change anything.
    R"SQL(create or replace function zelta_guard_scores() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  self_man integer; main_man integer; eo integer;
  allowed text[] := array[]::text[];
  k text;
begin
  if me is null or zelta_writes_all() then return new; end if;
  if tg_table_name = 'examdata' then
    select ET_AcceptMan, ET_AdminMan, EO_ID into self_man, main_man, eo from ExamTable where ET_ID = old.et_id;
    if self_man = me then allowed := allowed || array['ed_selfright', 'ed_selfpoint']; end if;
    if main_man = me then allowed := allowed || array['ed_adminright', 'ed_adminpoint']; end if;
  elsif tg_table_name = 'examtable' then
    eo := old.eo_id;
    if old.et_acceptman = me then allowed := allowed || array['et_selfflag', 'et_selfsum', 'et_selfidea']; end if;
    if old.et_adminman = me then
      allowed := allowed || array['et_adminflag', 'et_adminsum', 'et_modify', 'et_modifymemo', 'et_sum',
                                  'et_adminidea', 'et_interview'];
    end if;
  else
    eo := old.eo_id;
    if old.eo_adminman = me then
      allowed := allowed || array['eo_adminedit', 'eo_admineditmemo', 'eo_ifoneno', 'eo_onenomemo', 'eo_judge', 'eo_sum'];
    end if;
    if exists (select 1 from ExamTable t where t.EO_ID = eo and (t.ET_AcceptMan = me or t.ET_AdminMan = me)) then
      allowed := allowed || array['eo_selfsum', 'eo_adminsum', 'eo_endflag', 'eo_sum'];
    end if;
  end if;
  if zelta_right_scope('{10}') = 2 and eo in (select zelta_scope_objects('{10}')) then return new; end if;
  for k in select n.key from jsonb_each(to_jsonb(new)) n where n.value is distinct from (to_jsonb(old) -> n.key) loop
    if not k = any(allowed) then
      raise exception '没有修改 % 的权限', k using errcode = '42501';
    end if;
  end loop;
  return new;
end
$f$)SQL",
    // Performance notes by their owners: the main evaluator of the note's table writes and
    // deletes notes; its self evaluator only confirms them; either adds a remark.
    R"SQL(create or replace function zelta_guard_notes() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  row_et integer := case when tg_op = 'DELETE' then old.et_id else new.et_id end;
  self_man integer; main_man integer;
  allowed text[] := array['pn_memo'];
  k text;
begin
  if me is null or zelta_writes_all() then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if zelta_right_scope('{10}') = 2 and row_et in (select zelta_scope_tables('{10}')) then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  select ET_AcceptMan, ET_AdminMan into self_man, main_man from ExamTable where ET_ID = row_et;
  if tg_op <> 'UPDATE' then
    if main_man is distinct from me then
      raise exception '只有主评人可以增删绩效信息' using errcode = '42501';
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if new.et_id is distinct from old.et_id then
    raise exception '没有修改 et_id 的权限' using errcode = '42501';
  end if;
  if main_man = me then allowed := allowed || array['pn_time', 'pn_info']; end if;
  if self_man = me and new.pn_check <> 0 then allowed := allowed || array['pn_check']; end if;
  for k in select n.key from jsonb_each(to_jsonb(new)) n where n.value is distinct from (to_jsonb(old) -> n.key) loop
    if not k = any(allowed) then
      raise exception '没有修改 % 的权限', k using errcode = '42501';
    end if;
  end loop;
  return new;
end
$f$)SQL",
    "drop trigger if exists zelta_guard_notes on PerNote",
    "create trigger zelta_guard_notes before insert or update or delete on PerNote for each row execute function zelta_guard_notes()",
    "drop trigger if exists zelta_guard_scores on ExamData",
    "create trigger zelta_guard_scores before update on ExamData for each row execute function zelta_guard_scores()",
    "drop trigger if exists zelta_guard_scores on ExamTable",
    "create trigger zelta_guard_scores before update on ExamTable for each row execute function zelta_guard_scores()",
    "drop trigger if exists zelta_guard_scores on ExamObject",
    "create trigger zelta_guard_scores before update on ExamObject for each row execute function zelta_guard_scores()",
    "drop trigger if exists zelta_guard_login_row on UserTable",
    "create trigger zelta_guard_login_row before insert or update on UserTable for each row execute function zelta_guard_login_row()",
};

struct Policy {
    const char* table;
    const char* name;
    const char* command;  // select, insert, update, delete, a list of them ("insert,delete"),
                          // or write (the three writing ones)
    const char* usingSql; // null for insert
    const char* checkSql; // null: the using expression where the command takes a check
};

// Conditions; the (select f()) form runs each function once per statement.
#define ME "(select zelta_me())"
// Probed per object through the tables' index on EO_ID, or hashed once for a statement over
// many objects, as the planner finds cheaper.
#define EVALUATES_OBJECT                                                                           \
    "exists (select 1 from ExamTable t where t.EO_ID = ExamObject.EO_ID and (t.ET_AcceptMan = " ME \
    " or t.ET_AdminMan = " ME "))"
// A set is built only for users whose scope is their own unit.
#define SCOPED_READ(cond) "((select zelta_right_scope({READERS})) = 2 and " cond ")"
#define PAY_SCOPE                                                                              \
    "(select zelta_right_scope({PAY})) = 3 or ((select zelta_right_scope({PAY})) = 2 and " \
    "E_ID in (select zelta_scope_staff({PAY})))"
#define SCOPED_DESIGN(cond) "((select zelta_right_scope('{10}')) = 2 and " cond ")"
const Policy kPolicies[] = {
    // Appraisal objects: read by the final corrector, the appraisee, the evaluators of its
    // tables and readers within scope; updated by the corrector, the evaluators (the audit
    // writes the object's scores) and designers within scope; made by the project manager.
    // Which columns each of them may change is the score guard's business.
    {"ExamObject", "zelta_read", "select",
     "(select zelta_sees_all()) or EO_AdminMan = " ME " or (EO_Class = 1 and EO_Accept = " ME ")"
     " or " EVALUATES_OBJECT " or " SCOPED_READ("EO_ID in (select zelta_scope_objects({READERS}))"),
     nullptr},
    {"ExamObject", "zelta_write", "update",
     "(select zelta_writes_all()) or EO_AdminMan = " ME " or " EVALUATES_OBJECT " or "
     SCOPED_DESIGN("EO_ID in (select zelta_scope_objects('{10}'))"),
     nullptr},
    {"ExamObject", "zelta_create", "insert,delete", "(select zelta_writes_all())", nullptr},
    // Appraisal tables: read by whoever reads the whole object, and by the evaluators of any
    // of the object's tables: the audit of the last open table sums the object's tables, so
    // an evaluator reads the other tables' rows (not their items, notes or history); written
    // by their own evaluators, designers within scope and the project manager.
    {"ExamTable", "zelta_read", "select",
     "(select zelta_sees_all()) or ET_AcceptMan = " ME " or ET_AdminMan = " ME
     " or zelta_reads_object(EO_ID) or zelta_evaluates_object(EO_ID) or "
     SCOPED_READ("EO_ID in (select zelta_scope_objects({READERS}))"),
     nullptr},
    {"ExamTable", "zelta_write", "update",
     "(select zelta_writes_all()) or ET_AcceptMan = " ME " or ET_AdminMan = " ME " or "
     SCOPED_DESIGN("EO_ID in (select zelta_scope_objects('{10}'))"),
     nullptr},
    {"ExamTable", "zelta_create", "insert,delete",
     "(select zelta_writes_all()) or " SCOPED_DESIGN("EO_ID in (select zelta_scope_objects('{10}'))"), nullptr},
    // Items and performance notes: read by the table's own evaluators and whoever reads the
    // whole object; items scored by the table's evaluators, added and removed by designers
    // and the project manager; notes kept by the evaluators.
    {"ExamData", "zelta_read", "select",
     "(select zelta_sees_all()) or zelta_reads_table(ET_ID) or "
     SCOPED_READ("ET_ID in (select zelta_scope_tables({READERS}))"),
     nullptr},
    {"ExamData", "zelta_write", "update",
     "(select zelta_writes_all()) or zelta_evaluates_table(ET_ID) or "
     SCOPED_DESIGN("ET_ID in (select zelta_scope_tables('{10}'))"),
     nullptr},
    {"ExamData", "zelta_create", "insert,delete",
     "(select zelta_writes_all()) or " SCOPED_DESIGN("ET_ID in (select zelta_scope_tables('{10}'))"), nullptr},
    {"PerNote", "zelta_read", "select",
     "(select zelta_sees_all()) or zelta_reads_table(ET_ID) or "
     SCOPED_READ("ET_ID in (select zelta_scope_tables({READERS}))"),
     nullptr},
    {"PerNote", "zelta_write", "write",
     "(select zelta_writes_all()) or zelta_evaluates_table(ET_ID) or "
     SCOPED_DESIGN("ET_ID in (select zelta_scope_tables('{10}'))"),
     nullptr},
    // The score history holds old and new scores: a row of a table's item is read with the
    // table's items, a row of the object (final correction, veto) with the object; each user
    // records his own changes; nobody edits it.
    {"ScoreHistory", "zelta_read", "select",
     "(select zelta_sees_all()) or SH_UserID = " ME " or (coalesce(ET_ID, 0) <> 0 and zelta_reads_table(ET_ID))"
     " or (coalesce(ET_ID, 0) = 0 and (zelta_reads_object(EO_ID) or zelta_evaluates_object(EO_ID))) or "
     SCOPED_READ("EO_ID in (select zelta_scope_objects({READERS}))"),
     nullptr},
    {"ScoreHistory", "zelta_insert", "insert", nullptr, "SH_UserID = " ME " or (select zelta_writes_all())"},
    // Pay data: every employee reads his own rows; the pay windows' users read and write
    // the rows of the employees in their scope.
    {"ExamEmpPayData", "zelta_own", "select", "E_ID = " ME, nullptr},
    {"ExamEmpPayData", "zelta_pay", "select", PAY_SCOPE, nullptr},
    {"ExamEmpPayData", "zelta_pay_write", "write", PAY_SCOPE, nullptr},
    // Rights and logins: everyone reads them (the windows list them); the permission manager
    // changes them; the staff register adds and removes them for others, granting no more
    // than a new login gets.
    {"UserRight", "zelta_read", "select", "true", nullptr},
    {"UserRight", "zelta_grant", "all", "(select zelta_right_scope('{0}')) > 0", nullptr},
    {"UserRight", "zelta_staff_insert", "insert", nullptr,
     "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME
     " and (UR_IsRight = 0 or F_Actions in ({DEFAULT_GRANTS}))"},
    {"UserRight", "zelta_staff_delete", "delete",
     "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME, nullptr},
    {"UserTable", "zelta_read", "select", "true", nullptr},
    {"UserTable", "zelta_grant", "all", "(select zelta_right_scope('{0}')) > 0", nullptr},
    {"UserTable", "zelta_staff", "all", "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME,
     nullptr},
};
#undef ME
#undef EVALUATES_OBJECT
#undef SCOPED_READ
#undef SCOPED_DESIGN
#undef PAY_SCOPE

// The indexes the policies' lookups need.
const char* const kIndexes[] = {
    "create index if not exists ix_examobject_adminman on ExamObject (EO_AdminMan)",
    "create index if not exists ix_scorehistory_user on ScoreHistory (SH_UserID)",
    "create index if not exists ix_examemppaydata_e on ExamEmpPayData (E_ID)",
};

QString quoteIdent(db::Database& db, const QString& name) {
    return db.scalar(QStringLiteral("select quote_ident(?)"), {name}).toString();
}
QString quoteLiteral(db::Database& db, const QString& text) {
    return db.scalar(QStringLiteral("select quote_literal(cast(? as text))"), {text}).toString();
}

QString tagOf(db::Database& db) {
    return db::roles::databaseTag(db.scalar(QStringLiteral("select current_database()")).toString());
}

}  // namespace

void install(db::Database& db) {
    if (!db.isPostgres()) throw db::DbError(QStringLiteral("只有服务器数据库才使用服务器角色"));
    db::inTransaction(db, [&] {
        const QString tag = tagOf(db);
        const QString group = db::roles::groupRole(tag);
        // Grants and roles are DDL, which takes no bound parameters: every name spliced into
        // the statements below is an identifier the server itself has quoted (quote_ident),
        // never a value.
        const QString groupIdent = quoteIdent(db, group);
        const QString schema = quoteIdent(db, db.scalar(QStringLiteral("select current_schema()")).toString());
        const QString dbIdent = quoteIdent(db, db.scalar(QStringLiteral("select current_database()")).toString());
        if (db.scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {group}).toInt() == 0)
            db.exec(QStringLiteral("create role %1 nologin").arg(groupIdent));

        QStringList grants;
        for (int g : org::kDefaultGrantedActions) grants << QString::number(g);
        const auto fill = [&](QString sql) {
            return sql.replace(QStringLiteral("{S}"), schema)
                .replace(QStringLiteral("{TAG}"), quoteLiteral(db, tag))
                .replace(QStringLiteral("{GROUP}"), quoteLiteral(db, group))
                .replace(QStringLiteral("{READERS}"), readerActions())
                .replace(QStringLiteral("{PAY}"), payActions())
                .replace(QStringLiteral("{DEFAULT_GRANTS}"), grants.join(QLatin1Char(',')));
        };
        for (const char* f : kFunctions) db.exec(fill(QString::fromUtf8(f)));
        for (const char* i : kIndexes) db.exec(QString::fromUtf8(i));

        // Privileges: the group reads and writes the tables (the policies narrow that down),
        // reads the metadata, and never touches the login-to-role map.
        db.exec(QStringLiteral("revoke all on database %1 from public").arg(dbIdent));
        db.exec(QStringLiteral("grant connect, temporary on database %1 to %2").arg(dbIdent, groupIdent));
        db.exec(QStringLiteral("grant usage on schema %1 to %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("grant select, insert, update, delete on all tables in schema %1 to %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("grant usage, select on all sequences in schema %1 to %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("alter default privileges in schema %1 grant select, insert, update, delete on tables to %2")
                    .arg(schema, groupIdent));
        db.exec(QStringLiteral("alter default privileges in schema %1 grant usage, select on sequences to %2")
                    .arg(schema, groupIdent));
        db.exec(QStringLiteral("revoke all on ZeltaLoginRole from public, %1").arg(groupIdent));
        db.exec(QStringLiteral("revoke insert, update, delete on ZeltaMeta from %1").arg(groupIdent));
        db.exec(QStringLiteral("revoke all on all functions in schema %1 from public").arg(schema));
        db.exec(QStringLiteral("grant execute on all functions in schema %1 to %2").arg(schema, groupIdent));

        // The views run with the reader's rights, so the policies reach through them.
        for (const char* v : {"V_User", "V_DptObject", "V_EmpObject"})
            db.exec(QStringLiteral("alter view %1 set (security_invoker = true)").arg(QLatin1String(v)));

        for (const Policy& p : kPolicies) {
            const QString table = QString::fromLatin1(p.table);
            db.exec(QStringLiteral("alter table %1 enable row level security").arg(table));
            // A policy "for all" would be asked on every select too; a write policy is laid as
            // one policy per writing command so reading pays only for the reading policy.
            const QString command = QString::fromLatin1(p.command);
            const QStringList commands = command == QLatin1String("write")
                                             ? QStringList{QStringLiteral("insert"), QStringLiteral("update"),
                                                           QStringLiteral("delete")}
                                             : command.split(QLatin1Char(','));
            db.exec(QStringLiteral("drop policy if exists %1 on %2").arg(QLatin1String(p.name), table));
            for (const QString& c : commands) {
                const QString name = commands.size() == 1 ? QString::fromLatin1(p.name)
                                                          : QString::fromLatin1(p.name) + QLatin1Char('_') + c;
                db.exec(QStringLiteral("drop policy if exists %1 on %2").arg(name, table));
                QString sql = QStringLiteral("create policy %1 on %2 for %3 to %4").arg(name, table, c, groupIdent);
                const char* usingSql = c == QLatin1String("insert") ? nullptr : p.usingSql;
                const char* checkSql = p.checkSql ? p.checkSql : (c == QLatin1String("delete") ? nullptr : p.usingSql);
                if (c == QLatin1String("select")) checkSql = nullptr;
                if (usingSql) sql += QStringLiteral(" using (%1)").arg(fill(QString::fromUtf8(usingSql)));
                if (checkSql) sql += QStringLiteral(" with check (%1)").arg(fill(QString::fromUtf8(checkSql)));
                db.exec(sql);
            }
        }

        // The audit trail: written through the server's function only, read by permission
        // managers only.
        db::audit::installServerGuard(db, group);

        if (db.exec(QStringLiteral("update ZeltaMeta set MetaValue=? where MetaKey='RoleTag'"), {tag}) == 0)
            db.exec(QStringLiteral("insert into ZeltaMeta(MetaKey,MetaValue) values ('RoleTag',?)"), {tag});
    });
}

int createRolesForExistingLogins(db::Database& db) {
    if (!db::roles::active(db)) throw db::DbError(QStringLiteral("服务器角色尚未安装"));
    int n = 0;
    db::inTransaction(db, [&] {
        const db::Rows logins = db.select(QStringLiteral("select E_ID from UserTable order by E_ID"));
        for (const db::Row& r : logins) {
            db::roles::syncLogin(db, r.id(QStringLiteral("E_ID")));
            ++n;
        }
        // The stored hashes are of no use any more and would only invite guessing; the mark
        // of a password still to be changed stays.
        db.exec(QStringLiteral("update UserTable set U_Pwd=null where U_Pwd<>'!'"));
    });
    return n;
}

void dropRoles(db::Database& db) {
    if (!db.isPostgres() || !db.tableExists(QStringLiteral("ZeltaMeta"))) return;
    const QString tag = db::roles::activeTag(db);
    if (tag.isEmpty()) return;
    const QString group = db::roles::groupRole(tag);
    const db::Rows roles = db.select(
        QStringLiteral("select r.rolname from pg_auth_members m join pg_roles g on g.oid = m.roleid "
                       "join pg_roles r on r.oid = m.member where g.rolname = ? and starts_with(r.rolname, ?) order by r.rolname"),
        {group, tag + QStringLiteral(".")});
    const QString groupIdent = quoteIdent(db, group);
    for (const db::Row& r : roles) db.exec(QStringLiteral("drop role if exists %1").arg(quoteIdent(db, r.text(QStringLiteral("rolname")))));
    db.exec(QStringLiteral("drop owned by %1").arg(groupIdent));
    db.exec(QStringLiteral("drop role if exists %1").arg(groupIdent));
}

}  // namespace zelta::setup::security
