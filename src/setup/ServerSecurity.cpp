#include "setup/ServerSecurity.h"

#include <QStringList>
#include <algorithm>

#include "app/ActionIndex.h"
#include "db/AuditTrail.h"
#include "db/PasswordHash.h"
#include "db/Schema.h"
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
// Who changes account-set membership and pay levels: pay levels, account sets, their members.
QString memberActions() { return intArray({a::PostClass, a::ExamAccTem, a::ExamEmpSet}); }

// The login role a statement acts as: the one set for the request when it is a login's (the
// browser pages' service role sets it; nobody else may set another login's role), else the
// role connected. "role" is the setting that "set role" changes; it keeps its value inside
// functions that run as their owner, and such functions cannot change it.
const char* const kActor =
    "(coalesce((select z.RoleName from ZeltaLoginRole z where z.RoleName = current_setting('role')), "
    "session_user::text) collate \"default\")";

// The helper functions. {S} is the quoted schema, {TAG} and {GROUP} quoted literals.
// Every one that reads the program's tables runs as its owner (security definer) with a
// fixed search path, so the policies that call it are not themselves subject to policies.
const char* const kFunctions[] = {
    R"SQL(create table if not exists ZeltaLoginRole (E_ID integer primary key, RoleName varchar(63) not null unique))SQL",
    // The program's own SCRAM verifier of each login's password, beside the one the server
    // keeps for the role: a user can change his role's password with "alter role", never this
    // one, and the program's login and password change prove the password against it.
    "alter table ZeltaLoginRole add column if not exists Verifier text",

    // The role of a login: the same rule as the program's.
    R"SQL(create or replace function zelta_role_name(login text) returns text language sql immutable
set search_path = pg_catalog as $f$
  select {TAG} || '.' || case when login ~ '^[A-Za-z0-9_]{1,30}$'
    then translate(login, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
    else '#' || left(encode(sha256(convert_to(translate(login, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ',
      'abcdefghijklmnopqrstuvwxyz'), 'UTF8')), 'hex'), 24) end
$f$)SQL",

    // The roles of the browser pages' server: each may take on any login's role (set role)
    // for one request at a time, and is nobody while it has not.
    "create table if not exists ZeltaServiceRole (RoleName varchar(63) primary key)",

    // The employee the connected role logs in for ({ACTOR}: the login role set for the
    // request, else the connected one); null for the owner and other roles. A service role
    // that acts for no login is a user without any right, never one that the guards let pass.
    R"SQL(create or replace function zelta_me() returns integer language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
declare me integer;
begin
  select E_ID into me from ZeltaLoginRole where RoleName = {ACTOR};
  if me is null and exists (select 1 from ZeltaServiceRole where RoleName = (session_user::text collate "default")) then
    return -1;
  end if;
  return me;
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

    // Reads every appraisal object: the project manager, and readers with global scope. Asked
    // by every statement on the appraisal tables, so the rights are read once for both parts.
    R"SQL(create or replace function zelta_sees_all() returns boolean language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me(); held integer[];
begin
  if me is null then return false; end if;
  select coalesce(array_agg(r.F_Actions), '{}') into held from (select u.F_Actions from UserRight u where u.E_ID = me
    group by u.F_Actions having bool_and(u.UR_IsRight <> 0)) r;
  if 9 = any(held) then return true; end if;
  if not held && {READERS} then return false; end if;
  return coalesce((select case when u.UR_DBRight between 1 and 3 then u.UR_DBRight else 1 end
                   from UserTable u where u.E_ID = me order by u.E_ID limit 1), 1) = 3;
end
$f$)SQL",

    // Writes every appraisal object: the project manager and designers with global scope.
    R"SQL(create or replace function zelta_writes_all() returns boolean language plpgsql stable
security definer
set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me(); held integer[];
begin
  if me is null then return false; end if;
  select coalesce(array_agg(r.F_Actions), '{}') into held from (select u.F_Actions from UserRight u where u.E_ID = me
    and u.F_Actions in (9, 10) group by u.F_Actions having bool_and(u.UR_IsRight <> 0)) r;
  if 9 = any(held) then return true; end if;
  if not 10 = any(held) then return false; end if;
  return coalesce((select case when u.UR_DBRight between 1 and 3 then u.UR_DBRight else 1 end
                   from UserTable u where u.E_ID = me order by u.E_ID limit 1), 1) = 3;
end
$f$)SQL",

    // Runs projects: starts, ends, copies and deletes them, for the whole organization.
    R"SQL(create or replace function zelta_manages() returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me();
begin
  return me is not null and exists (select 1 from UserRight u where u.E_ID = me and u.F_Actions = 9
                                    group by u.F_Actions having bool_and(u.UR_IsRight <> 0));
end
$f$)SQL",

    // The object belongs to the current project: an ended or deleted project changes only
    // through the project manager's operations.
    R"SQL(create or replace function zelta_object_open(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return exists (select 1 from ExamObject o join ExamItemFlow f on f.EIF_ID = o.EIF_ID
                 where o.EO_ID = eo and f.EIF_NowFlag = 1 and coalesce(f.EIF_IsDel, 0) = 0);
end
$f$)SQL",

    // The user designs the object's tables: a table designer with global scope, or with the
    // scope of his own unit and the object in it.
    R"SQL(create or replace function zelta_designs_object(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare sc integer := zelta_right_scope('{10}');
begin
  return sc = 3 or (sc = 2 and eo in (select zelta_scope_objects('{10}')));
end
$f$)SQL",

    // The user may record score changes of the object: its final corrector, an evaluator of
    // one of its tables or its designer, while its project runs; the project manager always.
    R"SQL(create or replace function zelta_records_object(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me();
begin
  if me is null then return false; end if;
  -- The corrector and the evaluators, the most of these, in one lookup.
  if exists (select 1 from ExamObject o join ExamItemFlow f on f.EIF_ID = o.EIF_ID
             where o.EO_ID = eo and f.EIF_NowFlag = 1 and coalesce(f.EIF_IsDel, 0) = 0
               and (o.EO_AdminMan = me or exists (select 1 from ExamTable t where t.EO_ID = eo
                                                  and me in (t.ET_AcceptMan, t.ET_AdminMan))))
     or (zelta_object_open(eo) and zelta_designs_object(eo)) then
    return true;
  end if;
  return zelta_manages();
end
$f$)SQL",

    // The staff rows a holder of `actions` reaches: everyone with global scope; with the
    // scope of his own unit, the staff placed in it and the staff placed nowhere (new or
    // suspended, whom the staff register places).
    R"SQL(create or replace function zelta_reaches_staff(actions integer[], e integer) returns boolean language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
declare sc integer := zelta_right_scope(actions);
begin
  if sc = 3 then return true; end if;
  if sc <> 2 then return false; end if;
  return e in (select zelta_scope_staff(actions)) or not exists (select 1 from EmpSys p where p.E_ID = e);
end
$f$)SQL",

    // A placement (ES_0 to ES_10) lies within the reach of a holder of `actions`.
    R"SQL(create or replace function zelta_places_within(actions integer[], es integer[]) returns boolean language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
declare sc integer := zelta_right_scope(actions); o record;
begin
  if sc = 3 then return true; end if;
  if sc <> 2 then return false; end if;
  select * into o from zelta_own_unit();
  return o.lvl is not null and es[o.lvl + 1] = o.unit;
end
$f$)SQL",

    // Locks staff rows for a user who adds them to an account set, so that a suspension made
    // meanwhile waits; he may not lock them himself, having no right to the rows.
    R"SQL(create or replace function zelta_lock_staff(e integer) returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
begin
  if zelta_me() is not null and zelta_right_scope({MEMBERS}) = 0 then
    raise exception '没有设置帐套成员的权限' using errcode = '42501';
  end if;
  perform 1 from Employee where E_ID = e for update;
end
$f$)SQL",

    // Locks a post and the unit that holds it for the staff register placing someone on it,
    // so that the post is not removed meanwhile.
    R"SQL(create or replace function zelta_lock_post(p integer) returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
begin
  if zelta_me() is not null and zelta_right_scope('{3}') = 0 then
    raise exception '没有维护人员信息的权限' using errcode = '42501';
  end if;
  perform 1 from SysTree where ST_ID = p for update;
  perform 1 from SysTree where ST_Path = (select ST_Parent from SysTree where ST_ID = p) for update;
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
  return (select exists (select 1 from ExamObject o, ZeltaLoginRole m where o.EO_ID = eo and m.RoleName = {ACTOR}
                 and (o.EO_AdminMan = m.E_ID or (o.EO_Class = 1 and o.EO_Accept = m.E_ID))));
end
$f$)SQL",

    // The user evaluates one of the object's tables (self or main).
    R"SQL(create or replace function zelta_evaluates_object(eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select exists (select 1 from ExamTable t, ZeltaLoginRole m where t.EO_ID = eo and m.RoleName = {ACTOR}
                 and (t.ET_AcceptMan = m.E_ID or t.ET_AdminMan = m.E_ID)));
end
$f$)SQL",

    // The user evaluates the table.
    R"SQL(create or replace function zelta_evaluates_table(et integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select exists (select 1 from ExamTable t, ZeltaLoginRole m where t.ET_ID = et and m.RoleName = {ACTOR}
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

    // The table belongs to the object.
    R"SQL(create or replace function zelta_table_in_object(et integer, eo integer) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return exists (select 1 from ExamTable t where t.ET_ID = et and t.EO_ID = eo);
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

    // The same as arrays, for the policies: built only for a user whose scope is his own unit.
    R"SQL(create or replace function zelta_scope_object_ids(actions integer[]) returns integer[] language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
begin
  if zelta_right_scope(actions) <> 2 then return '{}'; end if;
  return array(select zelta_scope_objects(actions));
end
$f$)SQL",
    R"SQL(create or replace function zelta_scope_table_ids(actions integer[]) returns integer[] language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
begin
  if zelta_right_scope(actions) <> 2 then return '{}'; end if;
  return array(select zelta_scope_tables(actions));
end
$f$)SQL",

    // Keeps the role of an employee in line with his login row (see ServerRoles.h).
    "drop function if exists zelta_sync_login(integer)",
    R"SQL(create or replace function zelta_sync_login(p_eid integer, p_rights boolean default true) returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
declare login text; want text; have text; svc text;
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
      -- The pages' service roles may act for every login.
      for svc in select s.RoleName from ZeltaServiceRole s join pg_roles x on x.rolname = s.RoleName order by 1 loop
        execute format('grant %I to %I', want, svc);
      end loop;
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
      update ZeltaLoginRole set Verifier = null where E_ID = p_eid;
    else
      execute format('drop role %I', have);
      delete from ZeltaLoginRole where E_ID = p_eid;
    end if;
  end if;
  if p_rights then perform zelta_sync_rights(p_eid); end if;
end
$f$)SQL",

    // The same for every login at once, one statement per right role.
    R"SQL(create or replace function zelta_sync_all_rights() returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
declare a integer; want text; adds text; drops text;
begin
  for a in select unnest({RIGHT_ROLES}) loop
    want := {TAG} || '.#r' || a;
    select string_agg(quote_ident(z.RoleName), ', ' order by z.RoleName) into adds
      from ZeltaLoginRole z join pg_roles x on x.rolname = z.RoleName
     where exists (select 1 from UserRight u where u.E_ID = z.E_ID and u.F_Actions = a
                   group by u.F_Actions having bool_and(u.UR_IsRight <> 0))
       and not exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid
                       where g.rolname = want and m.member = x.oid);
    if adds is not null then execute format('grant %I to ', want) || adds; end if;
    select string_agg(quote_ident(x.rolname), ', ' order by x.rolname) into drops
      from pg_auth_members m join pg_roles g on g.oid = m.roleid join pg_roles x on x.oid = m.member
      left join ZeltaLoginRole z on z.RoleName = x.rolname
     where g.rolname = want and not exists (select 1 from UserRight u where u.E_ID = z.E_ID and u.F_Actions = a
                   group by u.F_Actions having bool_and(u.UR_IsRight <> 0));
    if drops is not null then execute format('revoke %I from ', want) || drops; end if;
  end loop;
end
$f$)SQL",

    // Makes the role of an employee a member of the right roles of the rights he holds (a
    // right is held as the main window grants it), and of no other.
    R"SQL(create or replace function zelta_sync_rights(p_eid integer) returns void language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
declare r text; a integer; want text; held boolean; member boolean;
begin
  select RoleName into r from ZeltaLoginRole where E_ID = p_eid;
  if r is null or not exists (select 1 from pg_roles where rolname = r) then return; end if;
  for a in select unnest({RIGHT_ROLES}) loop
    want := {TAG} || '.#r' || a;
    held := exists (select 1 from UserRight u where u.E_ID = p_eid and u.F_Actions = a
                    group by u.F_Actions having bool_and(u.UR_IsRight <> 0));
    member := exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid
                      join pg_roles x on x.oid = m.member where g.rolname = want and x.rolname = r);
    if held and not member then
      execute format('grant %I to %I', want, r);
    elsif member and not held then
      execute format('revoke %I from %I', want, r);
    end if;
  end loop;
end
$f$)SQL",

    // Whoever changes rights, the roles follow.
    R"SQL(create or replace function zelta_rights_changed() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare e integer;
begin
  if tg_op in ('INSERT', 'UPDATE') then
    for e in select distinct n.E_ID from zelta_new_rights n where n.E_ID is not null loop
      perform zelta_sync_rights(e);
    end loop;
  end if;
  if tg_op in ('UPDATE', 'DELETE') then
    for e in select distinct o.E_ID from zelta_old_rights o where o.E_ID is not null loop
      perform zelta_sync_rights(e);
    end loop;
  end if;
  return null;
end
$f$)SQL",

    // Sets the password of an employee's role from a SCRAM verifier computed by the client,
    // and the program's own verifier of it (see ZeltaLoginRole), and whether he must change it
    // at his next login ("!" in U_Pwd). The permission manager gives others a password they
    // must change; only the owner's tools set one that need not be changed. A user changes
    // his own through zelta_change_own_password. False when the employee has no login.
    R"SQL(create or replace function zelta_set_login_password(p_eid integer, p_verifier text, p_must boolean,
  p_copy text) returns boolean language plpgsql volatile security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me(); r text;
begin
  if me is not null then
    if me = p_eid then
      raise exception '请通过修改密码更改自己的密码' using errcode = '42501';
    end if;
    if zelta_right_scope('{0}') = 0 then
      raise exception '没有重置密码的权限' using errcode = '42501';
    end if;
    if not p_must then
      raise exception '重置的密码必须在下次登录时修改' using errcode = '42501';
    end if;
  end if;
  if p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$'
     or p_copy !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
    raise exception '密码格式无效' using errcode = '22023';
  end if;
  if not exists (select 1 from UserTable where E_ID = p_eid) then return false; end if;
  select RoleName into r from ZeltaLoginRole where E_ID = p_eid;
  if r is null then return false; end if;
  execute format('alter role %I password %L', r, p_verifier);
  update ZeltaLoginRole set Verifier = p_copy where E_ID = p_eid;
  update UserTable set U_Pwd = case when p_must then '!' else null end where E_ID = p_eid;
  return true;
end
$f$)SQL",

    // The iteration count and salt of the connected user's program verifier ("4096:salt"),
    // from which his client computes the proof of his password; null without one.
    R"SQL(create or replace function zelta_login_salt() returns text language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
begin
  return (select substring(Verifier from '^SCRAM-SHA-256\$([0-9]+:[A-Za-z0-9+/=]+)\$')
          from ZeltaLoginRole where RoleName = {ACTOR});
end
$f$)SQL",

    // Whether `p_proof` (the base64 client key of SCRAM) proves the connected user's password
    // against the program's verifier. A password the user gave his role himself proves
    // nothing here.
    R"SQL(create or replace function zelta_password_proven(p_proof text) returns boolean language plpgsql stable
security definer set search_path = {S}, pg_temp as $f$
declare v text; stored text;
begin
  select Verifier into v from ZeltaLoginRole where RoleName = {ACTOR};
  if v is null or p_proof is null or p_proof !~ '^[A-Za-z0-9+/=]{1,200}$' then return false; end if;
  stored := substring(v from '\$([A-Za-z0-9+/=]+):[A-Za-z0-9+/=]+$');
  return encode(sha256(decode(p_proof, 'base64')), 'base64') = stored;
end
$f$)SQL",

    // A login whose password was set before the program kept its own verifier adopts one at
    // its first login; never over an existing one.
    R"SQL(create or replace function zelta_adopt_password(p_copy text) returns boolean language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
begin
  if p_copy !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
    raise exception '密码格式无效' using errcode = '22023';
  end if;
  update ZeltaLoginRole set Verifier = p_copy where RoleName = {ACTOR}
    and Verifier is null;
  return found;
end
$f$)SQL",

    // The connected user changes his own password, proving the old one: the only way his
    // mark of a password still to be changed goes.
    R"SQL(create or replace function zelta_change_own_password(p_proof text, p_verifier text, p_copy text)
returns boolean language plpgsql volatile security definer set search_path = {S}, pg_temp as $f$
declare me integer := zelta_me(); r text;
begin
  if me is null then return false; end if;
  if not zelta_password_proven(p_proof) then return false; end if;
  if p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$'
     or p_copy !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
    raise exception '密码格式无效' using errcode = '22023';
  end if;
  select RoleName into r from ZeltaLoginRole where E_ID = me;
  execute format('alter role %I password %L', r, p_verifier);
  update ZeltaLoginRole set Verifier = p_copy where E_ID = me;
  update UserTable set U_Pwd = null where E_ID = me;
  return true;
end
$f$)SQL",

    // The columns in which two versions of a row differ, for the guards below: each version
    // is turned into jsonb once. PL/pgSQL, so that its statement is planned once a session;
    // the guards that call it fix the search path.
    R"SQL(create or replace function zelta_changed_columns(o jsonb, n jsonb) returns text[] language plpgsql immutable as $f$
begin
  return (select coalesce(array_agg(j.key), array[]::text[]) from jsonb_each(n) j where j.value is distinct from (o -> j.key));
end
$f$)SQL",

    // Login rows: the password mark changes only through the functions above; data scopes
    // only by the permission manager; a login row never moves to another employee. The
    // owner's statements and functions pass; nobody else, whatever role he has set.
    R"SQL(create or replace function zelta_guard_login_row() returns trigger language plpgsql
set search_path = {S}, pg_temp as $f$
begin
  if current_user::text = {OWNER} or zelta_me() is null then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.U_Pwd is not null then
      raise exception '没有设置密码的权限' using errcode = '42501';
    end if;
    if new.UR_DBRight is distinct from 1 and zelta_right_scope('{0}') = 0 then
      raise exception '没有设置数据权限的权限' using errcode = '42501';
    end if;
    return new;
  end if;
  if new.E_ID is distinct from old.E_ID or new.U_Pwd is distinct from old.U_Pwd then
    raise exception '没有修改登录账号的权限' using errcode = '42501';
  end if;
  if (new.UR_DBRight is distinct from old.UR_DBRight or new.UR_DBRightName is distinct from old.UR_DBRightName)
     and zelta_right_scope('{0}') = 0 then
    raise exception '没有设置数据权限的权限' using errcode = '42501';
  end if;
  return new;
end
$f$)SQL",

    // Appraisal objects. Their scores, end flag and final score are results: whoever writes
    // them (a main evaluator auditing, a designer reweighing the tables, the final corrector
    // submitting) writes what the tables and the correction give, nothing else. The final
    // corrector alone writes the correction; a designer the design; the grade is written when
    // the project manager ends the project. Nothing changes outside the current project but
    // by the project manager.
    R"SQL(create or replace function zelta_guard_object() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  changed text[];
  allowed text[] := array[]::text[];
  results text[] := array['eo_selfsum', 'eo_adminsum', 'eo_endflag', 'eo_sum'];
  k text;
  n integer; still_open integer; powers numeric; self_part numeric; main_part numeric; total numeric;
begin
  if me is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if tg_op <> 'UPDATE' then
    if not zelta_manages() then
      raise exception '只有考核流程管理者可以增删考核对象' using errcode = '42501';
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  changed := zelta_changed_columns(to_jsonb(old), to_jsonb(new));
  if cardinality(changed) = 0 then return new; end if;
  if old.eo_adminman = me then
    allowed := allowed || array['eo_adminedit', 'eo_admineditmemo', 'eo_ifoneno', 'eo_onenomemo', 'eo_judge', 'eo_sum'];
  end if;
  if exists (select 1 from ExamTable t where t.EO_ID = old.eo_id and t.ET_AdminMan = me) then
    allowed := allowed || results;
  end if;
  if not changed <@ allowed then
    if zelta_manages() then return new; end if;
    if zelta_designs_object(old.eo_id) then
      allowed := allowed || array['eo_nowpower', 'eo_beginflag', 'eo_adminman', 'eo_adminname'] || results;
    end if;
    foreach k in array changed loop
      if not k = any(allowed) then
        raise exception '没有修改 % 的权限', k using errcode = '42501';
      end if;
    end loop;
  end if;
  if not zelta_object_open(old.eo_id) then
    if zelta_manages() then return new; end if;
    raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
  end if;
  if changed && array['eo_selfsum', 'eo_adminsum', 'eo_endflag'] then
    select count(*), count(*) filter (where coalesce(t.ET_AdminFlag, 0) = 0), coalesce(sum(t.ET_Power), 0),
           sum(t.ET_Power::numeric * coalesce(t.ET_SelfSum, 0)::numeric),
           sum(t.ET_Power::numeric * coalesce(t.ET_Sum, 0)::numeric)
      into n, still_open, powers, self_part, main_part from ExamTable t where t.EO_ID = old.eo_id;
    if n > 0 and still_open = 0 then
      total := case when coalesce(new.eo_nowpower, 0) > 0 then new.eo_nowpower else powers end;
      if total <= 0 or coalesce(new.eo_endflag, 0) = 0
         or abs(coalesce(new.eo_selfsum, 0)::numeric - round(self_part / total, 1)) > 0.000001
         or abs(coalesce(new.eo_adminsum, 0)::numeric - round(main_part / total, 1)) > 0.000001 then
        raise exception '考核对象的得分必须由其考核表计算得出' using errcode = '42501';
      end if;
    elsif coalesce(new.eo_endflag, 0) <> 0 or coalesce(new.eo_selfsum, 0) <> 0 or coalesce(new.eo_adminsum, 0) <> 0 then
      raise exception '考核对象还有未审核的考核表' using errcode = '42501';
    end if;
  end if;
  if 'eo_sum' = any(changed)
     and abs(coalesce(new.eo_sum, 0)::numeric - case when coalesce(new.eo_ifoneno, 0) <> 0 then 0
             else coalesce(new.eo_adminsum, 0)::numeric + coalesce(new.eo_adminedit, 0)::numeric end) > 0.000001
     and not (coalesce(new.eo_endflag, 0) = 0 and coalesce(new.eo_sum, 0) = 0) then
    raise exception '最终得分必须是主评分加最终修正（一票否决时为 0）' using errcode = '42501';
  end if;
  return new;
end
$f$)SQL",

    // Appraisal tables: the self evaluator writes his side until the table is audited, the
    // main evaluator his; the sums they write are the sums of the items' points; designers
    // within scope write the design. Only in the current project, but by the project manager.
    R"SQL(create or replace function zelta_guard_table() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  row_eo integer := case when tg_op = 'DELETE' then old.eo_id else new.eo_id end;
  scoring text[] := array['et_selfflag', 'et_selfsum', 'et_selfidea', 'et_adminflag', 'et_adminsum', 'et_modify',
                          'et_modifymemo', 'et_sum', 'et_adminidea', 'et_interview'];
  changed text[];
  allowed text[] := array[]::text[];
  k text;
  points numeric;
begin
  if me is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if tg_op <> 'UPDATE' then
    if not zelta_manages() then
      if not zelta_designs_object(row_eo) then
        raise exception '没有增删考核表的权限' using errcode = '42501';
      end if;
      if not zelta_object_open(row_eo) then
        raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
      end if;
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  changed := zelta_changed_columns(to_jsonb(old), to_jsonb(new));
  if cardinality(changed) = 0 then return new; end if;
  if old.et_acceptman = me then
    allowed := allowed || array['et_selfidea'];
    if coalesce(old.et_adminflag, 0) = 0 then allowed := allowed || array['et_selfflag', 'et_selfsum']; end if;
  end if;
  if old.et_adminman = me then
    allowed := allowed || array['et_adminflag', 'et_adminsum', 'et_modify', 'et_modifymemo', 'et_sum', 'et_adminidea',
                                'et_interview'];
  end if;
  if not changed <@ allowed then
    if zelta_manages() then return new; end if;
    foreach k in array changed loop
      if not (k = any(allowed) or (k <> 'eo_id' and not k = any(scoring) and zelta_designs_object(old.eo_id))) then
        raise exception '没有修改 % 的权限', k using errcode = '42501';
      end if;
    end loop;
  end if;
  if not zelta_object_open(old.eo_id) then
    if zelta_manages() then return new; end if;
    raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
  end if;
  if changed && array['et_selfflag', 'et_selfsum'] and coalesce(new.et_selfflag, 0) <> 0 then
    select coalesce(sum(d.ED_SelfPoint), 0) into points from ExamData d where d.ET_ID = old.et_id;
    if abs(coalesce(new.et_selfsum, 0)::numeric - points) > 0.000001 then
      raise exception '自评得分必须是各指标自评得分之和' using errcode = '42501';
    end if;
  end if;
  if changed && array['et_adminflag', 'et_adminsum', 'et_sum', 'et_modify'] then
    if coalesce(new.et_adminflag, 0) <> 0 then
      select coalesce(sum(d.ED_AdminPoint), 0) into points from ExamData d where d.ET_ID = old.et_id;
      if abs(coalesce(new.et_adminsum, 0)::numeric - points) > 0.000001
         or abs(coalesce(new.et_sum, 0)::numeric - coalesce(new.et_adminsum, 0)::numeric - coalesce(new.et_modify, 0)::numeric) > 0.000001 then
        raise exception '审核得分必须由各指标主评得分和修正分数计算得出' using errcode = '42501';
      end if;
    elsif coalesce(new.et_adminsum, 0) <> 0 or coalesce(new.et_sum, 0) <> 0 then
      raise exception '未审核的考核表没有审核得分' using errcode = '42501';
    end if;
  end if;
  return new;
end
$f$)SQL",

    // Items: each evaluator scores his side of a table not yet audited, the points being the
    // weight times the score, rounded to a tenth; designers within scope add, remove and
    // reweigh items. Only in the current project, but by the project manager.
    R"SQL(create or replace function zelta_guard_item() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  row_et integer := case when tg_op = 'DELETE' then old.et_id else new.et_id end;
  scoring text[] := array['ed_selfright', 'ed_selfpoint', 'ed_adminright', 'ed_adminpoint'];
  self_man integer; main_man integer; full_score numeric; audited boolean; eo integer; running boolean;
  changed text[];
  allowed text[] := array[]::text[];
  k text;
begin
  if me is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  select t.ET_AcceptMan, t.ET_AdminMan, t.ET_NowTotal, coalesce(t.ET_AdminFlag, 0) <> 0, t.EO_ID,
         coalesce(f.EIF_NowFlag = 1 and coalesce(f.EIF_IsDel, 0) = 0, false)
    into self_man, main_man, full_score, audited, eo, running
    from ExamTable t left join ExamObject o on o.EO_ID = t.EO_ID left join ExamItemFlow f on f.EIF_ID = o.EIF_ID
   where t.ET_ID = row_et;
  if tg_op <> 'UPDATE' then
    if not zelta_manages() then
      if not zelta_designs_object(eo) then
        raise exception '只有考核表设计者可以增删考核指标' using errcode = '42501';
      end if;
      if not coalesce(running, false) then
        raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
      end if;
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  changed := zelta_changed_columns(to_jsonb(old), to_jsonb(new));
  if cardinality(changed) = 0 then return new; end if;
  if self_man = me and not audited then allowed := allowed || array['ed_selfright', 'ed_selfpoint']; end if;
  if main_man = me and not audited then allowed := allowed || array['ed_adminright', 'ed_adminpoint']; end if;
  if not changed <@ allowed then
    if zelta_manages() then return new; end if;
    foreach k in array changed loop
      if not (k = any(allowed) or (k <> 'et_id' and not k = any(scoring) and zelta_designs_object(eo))) then
        raise exception '没有修改 % 的权限', k using errcode = '42501';
      end if;
    end loop;
  end if;
  if not coalesce(running, false) then
    if zelta_manages() then return new; end if;
    raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
  end if;
  if changed && array['ed_selfright', 'ed_selfpoint'] then
    if new.ed_selfright is null then
      if coalesce(new.ed_selfpoint, 0) <> 0 then
        raise exception '指标得分必须由评分计算得出' using errcode = '42501';
      end if;
    elsif new.ed_selfright < 0 or new.ed_selfright > coalesce(full_score, 0)
       or abs(coalesce(new.ed_selfpoint, 0)::numeric
              - round(coalesce(new.ed_point, 0)::numeric / 100 * new.ed_selfright::numeric, 1)) > 0.000001 then
      raise exception '指标得分必须由评分计算得出' using errcode = '42501';
    end if;
  end if;
  if changed && array['ed_adminright', 'ed_adminpoint'] then
    if new.ed_adminright is null then
      if coalesce(new.ed_adminpoint, 0) <> 0 then
        raise exception '指标得分必须由评分计算得出' using errcode = '42501';
      end if;
    elsif new.ed_adminright < 0 or new.ed_adminright > coalesce(full_score, 0)
       or abs(coalesce(new.ed_adminpoint, 0)::numeric
              - round(coalesce(new.ed_point, 0)::numeric / 100 * new.ed_adminright::numeric, 1)) > 0.000001 then
      raise exception '指标得分必须由评分计算得出' using errcode = '42501';
    end if;
  end if;
  return new;
end
$f$)SQL",

    // Performance notes by their owners: the main evaluator of the note's table writes and
    // deletes notes; its self evaluator only confirms them; either adds a remark. Only in the
    // current project, but by the project manager.
    R"SQL(create or replace function zelta_guard_notes() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  me integer := zelta_me();
  row_et integer := case when tg_op = 'DELETE' then old.et_id else new.et_id end;
  self_man integer; main_man integer; eo integer;
  allowed text[] := array['pn_memo'];
  k text;
begin
  if me is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  select ET_AcceptMan, ET_AdminMan, EO_ID into self_man, main_man, eo from ExamTable where ET_ID = row_et;
  if zelta_manages() then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if not zelta_object_open(eo) then
    raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
  end if;
  if zelta_designs_object(eo) then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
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
  foreach k in array zelta_changed_columns(to_jsonb(old), to_jsonb(new)) loop
    if not k = any(allowed) then
      raise exception '没有修改 % 的权限', k using errcode = '42501';
    end if;
  end loop;
  return new;
end
$f$)SQL",
    // A main evaluator deletes a note of his through the server: the right to delete rows
    // of a table would also let him lock the whole table against everyone. The row must be
    // one the notes' write policy lets him reach; the notes guard then judges it as it
    // judges every deletion. False when there is no such note for him.
    R"SQL(create or replace function zelta_delete_note(p integer) returns boolean language plpgsql volatile
security definer set search_path = {S}, pg_temp as $f$
declare et integer;
begin
  if zelta_me() is not null and zelta_right_scope('{9,10,12}') = 0 then
    raise exception '没有删除绩效信息的权限' using errcode = '42501';
  end if;
  select ET_ID into et from PerNote where PN_ID = p;
  if not found then return false; end if;
  if zelta_me() is not null and not (zelta_evaluates_table(et) or zelta_writes_all()
      or (zelta_right_scope('{10}') = 2 and et in (select zelta_scope_tables('{10}')))) then
    return false;
  end if;
  delete from PerNote where PN_ID = p;
  return found;
end
$f$)SQL",

    // A node of the organization at or under the user's own unit, for a holder of `actions`
    // with the scope of his own unit; any node with global scope.
    R"SQL(create or replace function zelta_reaches_node(actions integer[], st integer) returns boolean language plpgsql
stable security definer set search_path = {S}, pg_temp as $f$
declare sc integer := zelta_right_scope(actions); o record; p text;
begin
  if sc = 3 then return true; end if;
  if sc <> 2 then return false; end if;
  select * into o from zelta_own_unit();
  if o.lvl is null then return false; end if;
  select ST_Path into p from SysTree where ST_ID = o.unit;
  return p is not null and exists (select 1 from SysTree n where n.ST_ID = st and left(n.ST_Path, length(p)) = p);
end
$f$)SQL",

    // The organization tree: units and posts are added, renamed and deleted in the
    // organization window only, which works on the whole tree; the root, the company, is
    // never added or deleted and is renamed by the company-name command alone. A node gets
    // its path once, just added under its parent: nothing is moved elsewhere.
    R"SQL(create or replace function zelta_guard_tree() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare k text;
begin
  if zelta_me() is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if tg_op = 'INSERT' then
    if zelta_right_scope('{2}') = 0 or coalesce(new.ST_IDClass, 0) not in (1, 2) then
      raise exception '只有组织机构设置可以添加机构和岗位' using errcode = '42501';
    end if;
    return new;
  end if;
  if tg_op = 'DELETE' then
    if zelta_right_scope('{2}') = 0 or coalesce(old.ST_IDClass, 0) not in (1, 2) then
      raise exception '只有组织机构设置可以删除机构和岗位' using errcode = '42501';
    end if;
    return old;
  end if;
  foreach k in array zelta_changed_columns(to_jsonb(old), to_jsonb(new)) loop
    if k = 'st_info' and coalesce(old.ST_IDClass, 0) = 0 then
      if zelta_right_scope('{1}') = 0 then
        raise exception '没有修改单位名称的权限' using errcode = '42501';
      end if;
    elsif k in ('st_info', 'st_useflag') then
      if zelta_right_scope('{2}') = 0 then
        raise exception '没有修改 % 的权限', k using errcode = '42501';
      end if;
    elsif k in ('st_path', 'st_order') then
      if zelta_right_scope('{2}') = 0 or coalesce(old.ST_Path, '') <> ''
         or new.ST_Path is distinct from new.ST_Parent || new.ST_ID || '_' then
        raise exception '没有移动机构或岗位的权限' using errcode = '42501';
      end if;
    else
      raise exception '没有修改 % 的权限', k using errcode = '42501';
    end if;
  end loop;
  return new;
end
$f$)SQL",

    // The side rows of units and posts: made, renamed and deleted with their nodes by the
    // organization window; their descriptions edited in the staff register, within its scope.
    R"SQL(create or replace function zelta_guard_unit() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare
  name_column text := case when tg_table_name = 'organize' then 'o_name' else 'p_name' end;
  k text;
  reached boolean;
begin
  if zelta_me() is null then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  if tg_op <> 'UPDATE' then
    if zelta_right_scope('{2}') = 0 then
      raise exception '只有组织机构设置可以增删机构和岗位' using errcode = '42501';
    end if;
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  foreach k in array zelta_changed_columns(to_jsonb(old), to_jsonb(new)) loop
    if k = name_column then
      if zelta_right_scope('{2}') = 0 then
        raise exception '没有修改 % 的权限', k using errcode = '42501';
      end if;
    elsif k = 'st_id' then
      raise exception '没有修改 % 的权限', k using errcode = '42501';
    else
      reached := coalesce(reached, zelta_reaches_node('{3}', old.ST_ID));
      if not reached then
        raise exception '没有修改该机构或岗位信息的权限' using errcode = '42501';
      end if;
    end if;
  end loop;
  return new;
end
$f$)SQL",

    // Scale descriptions of items: written by the designers of the item's object within
    // their scope, while its project runs; by the project manager always. A description
    // whose item is already gone (its table deleted first) leaves with nothing to guard.
    R"SQL(create or replace function zelta_guard_consult() returns trigger language plpgsql security definer
set search_path = {S}, pg_temp as $f$
declare i integer; e integer; eo integer;
begin
  if zelta_me() is null or zelta_manages() then
    if tg_op = 'DELETE' then return old; end if;
    return new;
  end if;
  for i in 1..2 loop
    continue when (i = 1 and tg_op = 'INSERT') or (i = 2 and tg_op = 'DELETE');
    e := case when i = 1 then old.ED_ID else new.ED_ID end;
    select t.EO_ID into eo from ExamData d join ExamTable t on t.ET_ID = d.ET_ID where d.ED_ID = e;
    if not found then
      continue when i = 1;
      raise exception '考核指标不存在' using errcode = '42501';
    end if;
    if not zelta_designs_object(eo) then
      raise exception '只有考核表设计者可以修改评分标准' using errcode = '42501';
    end if;
    if not zelta_object_open(eo) then
      raise exception '该考核项目不是当前项目，不能修改' using errcode = '42501';
    end if;
  end loop;
  if tg_op = 'DELETE' then return old; end if;
  return new;
end
$f$)SQL",
    // Guards of older installations, since replaced.
    "drop trigger if exists zelta_guard_scores on ExamData",
    "drop trigger if exists zelta_guard_scores on ExamTable",
    "drop trigger if exists zelta_guard_scores on ExamObject",
    "drop function if exists zelta_guard_scores()",
    "drop function if exists zelta_set_login_password(integer, text, boolean)",
};

// The triggers that call the guards above, laid afresh after the functions: each is dropped
// and created again as
//   create trigger <name> <events> on <table> <level> execute function <function>()
struct Trigger {
    const char* name;
    const char* events;
    const char* table;
    const char* level;
    const char* function;
};
#define EVERY_WRITE "before insert or update or delete"
#define EACH_ROW "for each row"
const Trigger kTriggers[] = {
    {"zelta_guard_tree", EVERY_WRITE, "SysTree", EACH_ROW, "zelta_guard_tree"},
    {"zelta_guard_unit", EVERY_WRITE, "Organize", EACH_ROW, "zelta_guard_unit"},
    {"zelta_guard_unit", EVERY_WRITE, "Post", EACH_ROW, "zelta_guard_unit"},
    {"zelta_guard_consult", EVERY_WRITE, "ExamDataConsult", EACH_ROW, "zelta_guard_consult"},
    {"zelta_guard_notes", EVERY_WRITE, "PerNote", EACH_ROW, "zelta_guard_notes"},
    {"zelta_guard_item", EVERY_WRITE, "ExamData", EACH_ROW, "zelta_guard_item"},
    {"zelta_guard_table", EVERY_WRITE, "ExamTable", EACH_ROW, "zelta_guard_table"},
    {"zelta_guard_object", EVERY_WRITE, "ExamObject", EACH_ROW, "zelta_guard_object"},
    {"zelta_guard_login_row", "before insert or update", "UserTable", EACH_ROW, "zelta_guard_login_row"},
    // Whoever changes rights, one statement at a time, the roles follow.
    {"zelta_rights_inserted", "after insert", "UserRight", "referencing new table as zelta_new_rights for each statement",
     "zelta_rights_changed"},
    {"zelta_rights_updated", "after update", "UserRight",
     "referencing new table as zelta_new_rights old table as zelta_old_rights for each statement",
     "zelta_rights_changed"},
    {"zelta_rights_deleted", "after delete", "UserRight", "referencing old table as zelta_old_rights for each statement",
     "zelta_rights_changed"},
};
#undef EVERY_WRITE
#undef EACH_ROW

struct Policy {
    const char* table;
    const char* name;
    const char* command;  // select, insert, update, delete, a list of them ("insert,delete"),
                          // or write (the three writing ones)
    const char* usingSql; // null for insert
    const char* checkSql; // null: the using expression where the command takes a check
};

// Conditions; the (select f()) form runs each function once per statement. Within each
// condition the tests that pass an evaluator working on his own rows, most of the load, come
// first, since an "or" stops at its first true part: the user compared with the row's own
// columns (one lookup of him per statement), or for items and notes a lookup of their table
// (a function, not a subquery on the tables, whose own policies would be planned again with
// every statement); then his rights, looked up once per statement; then the checks that look
// up each row's object.
#define ME "(select zelta_me())"
// Probed per object through the tables' index on EO_ID, or hashed once for a statement over
// many objects, as the planner finds cheaper.
#define EVALUATES_OBJECT                                                                           \
    "exists (select 1 from ExamTable t where t.EO_ID = ExamObject.EO_ID and " ME                  \
    " in (t.ET_AcceptMan, t.ET_AdminMan))"
// The objects or tables within the scope of a holder of `actions` whose scope is his own
// unit, as one array per statement; empty for everyone else, without building a set.
#define SCOPED_OBJECTS(actions) "EO_ID = any ((select zelta_scope_object_ids(" actions "))::integer[])"
#define SCOPED_TABLES(actions) "ET_ID = any ((select zelta_scope_table_ids(" actions "))::integer[])"
#define SCOPE_OF(actions) \
    "((select zelta_right_scope(" actions ")) = 3 or ((select zelta_right_scope(" actions ")) = 2 and " \
    "E_ID in (select zelta_scope_staff(" actions "))))"
#define PAY_SCOPE SCOPE_OF("{PAY}")
// Staff rows within the reach of holders of `actions`: their scope's, and the unplaced.
#define STAFF_REACH(actions, table)                                                                         \
    "((select zelta_right_scope(" actions ")) = 3 or ((select zelta_right_scope(" actions ")) = 2 and "   \
    "(E_ID in (select zelta_scope_staff(" actions ")) or not exists (select 1 from EmpSys p where p.E_ID = " \
    table ".E_ID))))"
#define PLACEMENT "array[ES_0, ES_1, ES_2, ES_3, ES_4, ES_5, ES_6, ES_7, ES_8, ES_9, ES_10]"
const Policy kPolicies[] = {
    // Appraisal objects: read by the final corrector, the appraisee, the evaluators of its
    // tables and readers within scope; updated by the corrector, the evaluators (the audit
    // writes the object's scores) and designers within scope; made by the project manager.
    // Which columns each of them may change is the object guard's business.
    {"ExamObject", "zelta_read", "select",
     ME " = any (array[EO_AdminMan, case when EO_Class = 1 then EO_Accept end]) or " EVALUATES_OBJECT
     " or (select zelta_sees_all()) or " SCOPED_OBJECTS("{READERS}"),
     nullptr},
    {"ExamObject", "zelta_write", "update",
     "EO_AdminMan = " ME " or " EVALUATES_OBJECT " or (select zelta_writes_all()) or "
     SCOPED_OBJECTS("'{10}'"),
     nullptr},
    {"ExamObject", "zelta_create", "insert,delete", "(select zelta_manages())", nullptr},
    // Appraisal tables: read by whoever reads the whole object, and by the evaluators of any
    // of the object's tables: the audit of the last open table sums the object's tables, so
    // an evaluator reads the other tables' rows (not their items, notes or history); written
    // by their own evaluators, designers within scope and the project manager.
    {"ExamTable", "zelta_read", "select",
     ME " = any (array[ET_AcceptMan, ET_AdminMan]) or (select zelta_sees_all())"
     " or zelta_reads_object(EO_ID) or zelta_evaluates_object(EO_ID) or "
     SCOPED_OBJECTS("{READERS}"),
     nullptr},
    {"ExamTable", "zelta_write", "update",
     ME " = any (array[ET_AcceptMan, ET_AdminMan]) or (select zelta_writes_all()) or "
     SCOPED_OBJECTS("'{10}'"),
     nullptr},
    {"ExamTable", "zelta_create", "insert,delete",
     "(select zelta_writes_all()) or " SCOPED_OBJECTS("'{10}'"), nullptr},
    // Items and performance notes: read by the table's own evaluators and whoever reads the
    // whole object; items scored by the table's evaluators, added and removed by designers
    // and the project manager; notes kept by the evaluators.
    {"ExamData", "zelta_read", "select",
     "zelta_evaluates_table(ET_ID) or (select zelta_sees_all()) or zelta_reads_table(ET_ID) or "
     SCOPED_TABLES("{READERS}"),
     nullptr},
    {"ExamData", "zelta_write", "update",
     "zelta_evaluates_table(ET_ID) or (select zelta_writes_all()) or "
     SCOPED_TABLES("'{10}'"),
     nullptr},
    {"ExamData", "zelta_create", "insert,delete",
     "(select zelta_writes_all()) or " SCOPED_TABLES("'{10}'"), nullptr},
    {"PerNote", "zelta_read", "select",
     "zelta_evaluates_table(ET_ID) or (select zelta_sees_all()) or zelta_reads_table(ET_ID) or "
     SCOPED_TABLES("{READERS}"),
     nullptr},
    {"PerNote", "zelta_write", "write",
     "zelta_evaluates_table(ET_ID) or (select zelta_writes_all()) or "
     SCOPED_TABLES("'{10}'"),
     nullptr},
    // The score history holds old and new scores: a row of a table's item is read with the
    // table's items, a row of the object (final correction, veto) with the object; each user
    // records his own changes, of objects he works on while their project runs, a table's
    // row naming the table's own object; nobody edits it.
    {"ScoreHistory", "zelta_read", "select",
     "SH_UserID = " ME " or (select zelta_sees_all()) or (coalesce(ET_ID, 0) <> 0 and zelta_reads_table(ET_ID))"
     " or (coalesce(ET_ID, 0) = 0 and (zelta_reads_object(EO_ID) or zelta_evaluates_object(EO_ID))) or "
     SCOPED_OBJECTS("{READERS}"),
     nullptr},
    {"ScoreHistory", "zelta_insert", "insert", nullptr,
     "SH_UserID = " ME " and (coalesce(ET_ID, 0) = 0 or zelta_table_in_object(ET_ID, EO_ID)) and "
     "zelta_records_object(EO_ID)"},
    // Pay data: every employee reads his own rows; the pay windows' users read and write
    // the rows of the employees in their scope.
    {"ExamEmpPayData", "zelta_own", "select", "E_ID = " ME, nullptr},
    {"ExamEmpPayData", "zelta_pay", "select", PAY_SCOPE, nullptr},
    {"ExamEmpPayData", "zelta_pay_write", "write", PAY_SCOPE, nullptr},
    // Account-set membership and pay levels, likewise; the staff register removes the
    // memberships of the employees it deletes.
    {"ExamEmpAccTem", "zelta_own", "select", "E_ID = " ME, nullptr},
    {"ExamEmpAccTem", "zelta_pay", "select", PAY_SCOPE, nullptr},
    {"ExamEmpAccTem", "zelta_pay_write", "write", SCOPE_OF("{MEMBERS}"), nullptr},
    {"ExamEmpAccTem", "zelta_staff_delete", "delete", STAFF_REACH("'{3}'", "ExamEmpAccTem"), nullptr},
    // Staff rows: each user his own; the staff register the staff within its scope, and the
    // organization right the same rows for the unit and post names (its column privileges
    // stop at those); the pay manager the photos of the staff he pays. Everyone else reads
    // colleagues through the directory view.
    {"Employee", "zelta_read", "select",
     "E_ID = " ME " or " STAFF_REACH("'{2,3}'", "Employee") " or " SCOPE_OF("'{17}'"), nullptr},
    {"Employee", "zelta_create", "insert", nullptr, "(select zelta_right_scope('{3}')) >= 2"},
    {"Employee", "zelta_write", "update", STAFF_REACH("'{2,3}'", "Employee"), nullptr},
    {"Employee", "zelta_delete", "delete", STAFF_REACH("'{3}'", "Employee"), nullptr},
    // Placements decide data scopes: everyone reads them (lists of people under a unit); the
    // staff register places others within its scope, never himself.
    {"EmpSys", "zelta_read", "select", "true", nullptr},
    {"EmpSys", "zelta_place", "write",
     "E_ID is distinct from " ME " and zelta_places_within('{3}', " PLACEMENT ")", nullptr},
    // Rights and logins: each user reads his own; the permission manager all and changes
    // them; the staff register adds and removes them for others within its scope, granting
    // no more than a new login gets.
    {"UserRight", "zelta_read", "select", "E_ID = " ME " or (select zelta_right_scope('{0,3}')) > 0", nullptr},
    {"UserRight", "zelta_grant", "all", "(select zelta_right_scope('{0}')) > 0", nullptr},
    {"UserRight", "zelta_staff_insert", "insert", nullptr,
     "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME
     " and (UR_IsRight = 0 or F_Actions in ({DEFAULT_GRANTS})) and " STAFF_REACH("'{3}'", "UserRight")},
    {"UserRight", "zelta_staff_delete", "delete",
     "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME " and " STAFF_REACH("'{3}'", "UserRight"),
     nullptr},
    {"UserTable", "zelta_read", "select", "E_ID = " ME " or (select zelta_right_scope('{0,3}')) > 0", nullptr},
    {"UserTable", "zelta_grant", "all", "(select zelta_right_scope('{0}')) > 0", nullptr},
    {"UserTable", "zelta_staff", "all",
     "(select zelta_right_scope('{3}')) > 0 and E_ID is distinct from " ME " and " STAFF_REACH("'{3}'", "UserTable"),
     nullptr},
};
#undef ME
#undef EVALUATES_OBJECT
#undef SCOPED_OBJECTS
#undef SCOPED_TABLES
#undef SCOPE_OF
#undef PAY_SCOPE
#undef STAFF_REACH
#undef PLACEMENT

// Table privileges. Every login holds those of the group (-1); each right adds those of its
// role, which a login holds while he holds the right. Writes the windows of a right make
// to rows of theirs are granted column by column where they can be, so that a user may lock
// no table he has no business writing (a lock that blocks others needs table-wide update or
// delete). The row policies and guards above then narrow every grant to the rows and values
// the program's operations would write. {DICTS} stands for the dictionary tables.
struct Grant {
    int action;
    const char* privileges;
    const char* tables;
};
#define HISTORY_INSERT                                                                                       \
    "insert (SH_Time, SH_UserID, SH_UserName, SH_Kind, EO_ID, ET_ID, ED_ID, SH_Field, SH_OldValue, SH_NewValue, " \
    "SH_Memo)"
#define PAY_RULES "PayLevel, EmpPay, OgnPay, ExamAccTem, ExamAccItems, AccountTemplet"
const Grant kGrants[] = {
    {-1, "select",
     "SysTree, Organize, Post, Functions, SelfInfo, DDMagTable, {DICTS}, CompanyModel, CMDetail, ContentClass, "
     "ContentClass2, ExamModelGroup, ExamContent, ContentConsult, ExamModel, ExamModelData, ExamItemFlow, ExamObject, "
     "ExamTable, ExamData, ExamDataConsult, PerNote, ScoreHistory, ExamPayName, ExamAccTem, ExamEmpPayData, ExamEmpAccTem, EmpSys, "
     "UserTable, UserRight, ZeltaMeta, AuditLog, V_EmpDirectory, V_User, V_DptObject, V_EmpObject"},
    {-1, "select (E_ID, E_Num, E_Name, E_State, E_Admin, E_Dpt, E_Post, E_Sex, E_WorkPhone, E_Email)", "Employee"},
    {a::OpRight, "insert, update, delete", "UserTable, UserRight"},
    {a::CInfo, "update (ST_Info)", "SysTree"},
    {a::OgnInfo, "insert (ST_Parent, ST_Info, ST_IDClass, ST_NowLevel), update (ST_Info, ST_Path, ST_Order, ST_UseFlag), delete",
     "SysTree"},
    {a::OgnInfo, "insert (ST_ID, O_Name), update (O_Name), delete", "Organize"},
    {a::OgnInfo, "insert (ST_ID, P_Name), update (P_Name), delete", "Post"},
    {a::OgnInfo, "update (E_Dpt, E_Post)", "Employee"},
    {a::EmpInfo, "select, insert, update, delete", "Employee"},
    {a::EmpInfo, "update (O_Number, O_SName, O_Sort, O_Work, O_Function, O_MagArea)", "Organize"},
    {a::EmpInfo,
     "update (P_Number, P_Sort, P_ReqForLan, P_ReqAge, P_ReqSex, P_ReqEdu, P_ReqSpec, P_ReqSkill, P_ReqExper, P_General, "
     "P_Duty, P_Right, P_MagArea)",
     "Post"},
    {a::EmpInfo, "insert, update, delete", "EmpSys, UserTable"},
    {a::EmpInfo, "insert, delete", "UserRight"},
    {a::EmpInfo, "delete", "ExamEmpAccTem"},
    {a::SelfInfo, "insert, update, delete", "SelfInfo"},
    {a::DDMag, "insert, update, delete", "DDMagTable, {DICTS}"},
    {a::CompanyModel, "insert, update, delete", "CompanyModel, CMDetail, EmpPay, OgnPay"},
    {a::CompanyModel, "select", "PayLevel, EmpPay, OgnPay"},
    {a::KPIMag, "insert, update, delete", "ContentClass, ContentClass2, ExamContent, ContentConsult"},
    {a::ExamModel, "insert, update, delete", "ExamModelGroup, ExamModel, ExamModelData"},
    {a::ExamFlow, "insert, update, delete", "ExamItemFlow, ExamObject, ExamTable, ExamData, ExamDataConsult, PerNote"},
    {a::ExamFlow, HISTORY_INSERT, "ScoreHistory"},
    {a::TableDes,
     "update (EO_NowPower, EO_BeginFlag, EO_AdminMan, EO_AdminName, EO_SelfSum, EO_AdminSum, EO_EndFlag, EO_Sum)",
     "ExamObject"},
    {a::TableDes, "insert, update, delete", "ExamTable, ExamData, ExamDataConsult"},
    {a::TableDes, "delete", "PerNote"},
    {a::TableDes, HISTORY_INSERT, "ScoreHistory"},
    {a::Self, "update (ED_SelfRight, ED_SelfPoint)", "ExamData"},
    {a::Self, "update (ET_SelfFlag, ET_SelfSum, ET_SelfIdea)", "ExamTable"},
    {a::Self, "update (PN_Check, PN_Memo)", "PerNote"},
    {a::Self, HISTORY_INSERT, "ScoreHistory"},
    {a::Admin, "update (ED_AdminRight, ED_AdminPoint)", "ExamData"},
    {a::Admin, "update (ET_AdminFlag, ET_AdminSum, ET_Modify, ET_ModifyMemo, ET_Sum, ET_AdminIdea, ET_Interview)",
     "ExamTable"},
    {a::Admin, "update (EO_SelfSum, EO_AdminSum, EO_EndFlag, EO_Sum)", "ExamObject"},
    // Notes are deleted through zelta_delete_note: a main evaluator holds no table-wide delete.
    {a::Admin,
     "insert (ET_ID, PN_Time, PN_Info, PN_Check, PN_Memo), update (PN_Time, PN_Info, PN_Check, PN_Memo)", "PerNote"},
    {a::Admin, HISTORY_INSERT, "ScoreHistory"},
    {a::Modify, "update (EO_AdminEdit, EO_AdminEditMemo, EO_IfOneNo, EO_OneNoMemo, EO_Judge, EO_Sum)", "ExamObject"},
    {a::Modify, HISTORY_INSERT, "ScoreHistory"},
    {a::PostClass, "select", PAY_RULES},
    {a::PostClass, "insert, update, delete", "PayLevel, EmpPay, OgnPay"},
    {a::PostClass, "update, delete", "ExamEmpAccTem"},
    {a::ExamAccTem, "select", PAY_RULES},
    {a::ExamAccTem, "insert, update, delete", "ExamAccTem, ExamAccItems, AccountTemplet"},
    {a::ExamAccTem, "delete", "ExamEmpAccTem, ExamEmpPayData"},
    {a::ExamEmpSet, "select", PAY_RULES},
    {a::ExamEmpSet, "insert, update, delete", "ExamEmpAccTem"},
    {a::ExamPayMag, "select", PAY_RULES},
    {a::ExamPayMag, "insert, update, delete", "ExamPayName, ExamEmpPayData"},
    {a::ExamPayMag, "select (E_Photo)", "Employee"},
};
#undef HISTORY_INSERT
#undef PAY_RULES

// The actions that have a role of their own.
QList<int> rightRoleActions() {
    QList<int> out;
    for (const Grant& g : kGrants)
        if (g.action >= 0 && !out.contains(g.action)) out << g.action;
    std::sort(out.begin(), out.end());
    return out;
}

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

QString rightRole(const QString& tag, int action) { return tag + QStringLiteral(".#r%1").arg(action); }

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
        const QString owner = db.scalar(QStringLiteral("select current_user")).toString();
        QStringList roleIdents{groupIdent};
        QStringList actions;
        for (int action : rightRoleActions()) {
            roleIdents << quoteIdent(db, rightRole(tag, action));
            actions << QString::number(action);
        }
        for (const QString& role : QStringList{group} + [&] {
                 QStringList r;
                 for (int action : rightRoleActions()) r << rightRole(tag, action);
                 return r;
             }())
            if (db.scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}).toInt() == 0)
                db.exec(QStringLiteral("create role %1 nologin").arg(quoteIdent(db, role)));

        QStringList grants;
        for (int g : org::kDefaultGrantedActions) grants << QString::number(g);
        QStringList dictionaries;
        for (const QString& d : db::schema::dictionaryTables()) dictionaries << quoteIdent(db, d.toLower());
        const QString rightRoles = QStringLiteral("'{%1}'::integer[]").arg(actions.join(QLatin1Char(',')));
        const auto fill = [&](QString sql) {
            return sql.replace(QStringLiteral("{S}"), schema)
                .replace(QStringLiteral("{TAG}"), quoteLiteral(db, tag))
                .replace(QStringLiteral("{GROUP}"), quoteLiteral(db, group))
                .replace(QStringLiteral("{OWNER}"), quoteLiteral(db, owner))
                .replace(QStringLiteral("{ACTOR}"), QString::fromLatin1(kActor))
                .replace(QStringLiteral("{RIGHT_ROLES}"), rightRoles)
                .replace(QStringLiteral("{READERS}"), readerActions())
                .replace(QStringLiteral("{PAY}"), payActions())
                .replace(QStringLiteral("{MEMBERS}"), memberActions())
                .replace(QStringLiteral("{DICTS}"), dictionaries.join(QStringLiteral(", ")))
                .replace(QStringLiteral("{DEFAULT_GRANTS}"), grants.join(QLatin1Char(',')));
        };
        for (const char* f : kFunctions) db.exec(fill(QString::fromUtf8(f)));
        for (const Trigger& t : kTriggers) {
            db.exec(QStringLiteral("drop trigger if exists %1 on %2").arg(QLatin1String(t.name), QLatin1String(t.table)));
            db.exec(QStringLiteral("create trigger %1 %2 on %3 %4 execute function %5()")
                        .arg(QLatin1String(t.name), QLatin1String(t.events), QLatin1String(t.table),
                             QLatin1String(t.level), QLatin1String(t.function)));
        }
        for (const char* i : kIndexes) db.exec(QString::fromUtf8(i));

        // Privileges, laid afresh: whatever an older installation granted goes first.
        const QString allRoles = roleIdents.join(QStringLiteral(", "));
        db.exec(QStringLiteral("revoke all on database %1 from public").arg(dbIdent));
        db.exec(QStringLiteral("grant connect, temporary on database %1 to %2").arg(dbIdent, groupIdent));
        db.exec(QStringLiteral("grant usage on schema %1 to %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("revoke all on all tables in schema %1 from public, %2").arg(schema, allRoles));
        db.exec(QStringLiteral("revoke all on all sequences in schema %1 from public, %2").arg(schema, allRoles));
        db.exec(QStringLiteral("alter default privileges in schema %1 revoke all on tables from %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("alter default privileges in schema %1 revoke all on sequences from %2").arg(schema, groupIdent));
        for (const Grant& g : kGrants)
            db.exec(QStringLiteral("grant %1 on %2 to %3")
                        .arg(QLatin1String(g.privileges), fill(QString::fromLatin1(g.tables)),
                             g.action < 0 ? groupIdent : quoteIdent(db, rightRole(tag, g.action))));
        // New ids only; nobody sets a sequence.
        db.exec(QStringLiteral("grant usage on all sequences in schema %1 to %2").arg(schema, groupIdent));
        db.exec(QStringLiteral("revoke all on ZeltaLoginRole from public, %1").arg(allRoles));
        db.exec(QStringLiteral("revoke all on ZeltaServiceRole from public, %1").arg(allRoles));
        db.exec(QStringLiteral("revoke all on all functions in schema %1 from public").arg(schema));
        db.exec(QStringLiteral("grant execute on all functions in schema %1 to %2").arg(schema, groupIdent));

        // The views of appraisal objects and logins run with the reader's rights, so the
        // policies reach through them; the directory runs with its owner's, so that it shows
        // every colleague's directory columns and nothing else of his row.
        for (const char* v : {"V_User", "V_DptObject", "V_EmpObject"})
            db.exec(QStringLiteral("alter view %1 set (security_invoker = true)").arg(QLatin1String(v)));
        db.exec(QStringLiteral("alter view V_EmpDirectory set (security_invoker = false)"));

        // Policies, laid afresh: every one an older installation made goes first.
        for (const db::Row& old : db.select(QStringLiteral(
                 "select policyname, tablename from pg_policies where schemaname = current_schema() and "
                 "starts_with(policyname, 'zelta') order by tablename, policyname")))
            db.exec(QStringLiteral("drop policy %1 on %2")
                        .arg(quoteIdent(db, old.text(QStringLiteral("policyname"))),
                             quoteIdent(db, old.text(QStringLiteral("tablename")))));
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
            for (const QString& c : commands) {
                const QString name = commands.size() == 1 ? QString::fromLatin1(p.name)
                                                          : QString::fromLatin1(p.name) + QLatin1Char('_') + c;
                QString sql = QStringLiteral("create policy %1 on %2 for %3 to public").arg(name, table, c);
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
        // Logins of an older installation get the right roles of their rights.
        db.scalar(QStringLiteral("select zelta_sync_all_rights()"));
    });
}

int createRolesForExistingLogins(db::Database& db) {
    if (!db::roles::active(db)) throw db::DbError(QStringLiteral("服务器角色尚未安装"));
    int n = 0;
    db::inTransaction(db, [&] {
        const db::Rows logins = db.select(QStringLiteral("select E_ID from UserTable order by E_ID"));
        for (const db::Row& r : logins) {
            db.scalar(QStringLiteral("select zelta_sync_login(cast(? as integer), false)"), {r.id(QStringLiteral("E_ID"))});
            ++n;
        }
        db.scalar(QStringLiteral("select zelta_sync_all_rights()"));
        // The stored hashes are of no use any more and would only invite guessing; the mark
        // of a password still to be changed stays.
        db.exec(QStringLiteral("update UserTable set U_Pwd=null where U_Pwd<>'!'"));
    });
    return n;
}

void admitServiceRole(db::Database& db, const QString& role, const QString& password) {
    if (!db::roles::active(db)) throw db::DbError(QStringLiteral("服务器角色尚未安装"));
    if (role.trimmed().isEmpty() || role.size() > 63) throw db::DbError(QStringLiteral("服务角色名无效"));
    db::inTransaction(db, [&] {
        const QString ident = quoteIdent(db, role);
        const auto found = db.selectOne(QStringLiteral("select rolsuper from pg_roles where rolname=?"), {role});
        if (found) {
            if (found->value(QStringLiteral("rolsuper")).toBool() ||
                role == db.scalar(QStringLiteral("select current_user")).toString() ||
                db.scalar(QStringLiteral("select count(*) from ZeltaLoginRole where RoleName=?"), {role}).toInt() > 0 ||
                role.startsWith(db::roles::activeTag(db) + QLatin1Char('.')))
                throw db::DbError(QStringLiteral("角色 %1 不能作为网页服务角色").arg(role));
            db.exec(QStringLiteral("alter role %1 login noinherit nosuperuser nocreatedb nocreaterole").arg(ident));
        } else {
            if (db::normalizedPassword(password).isEmpty())
                throw db::DbError(QStringLiteral("新建网页服务角色需要密码（ZELTA_WEB_PASSWORD）"));
            db.exec(QStringLiteral("create role %1 login noinherit").arg(ident));
        }
        // DDL takes no bound values: the verifier is computed here (the password never travels)
        // and quoted by the server.
        if (!db::normalizedPassword(password).isEmpty())
            db.exec(QStringLiteral("alter role %1 password %2")
                        .arg(ident, quoteLiteral(db, db::roles::scramVerifier(db, role, db::normalizedPassword(password)))));
        db.exec(QStringLiteral("insert into ZeltaServiceRole(RoleName) values (?) on conflict do nothing"), {role});
        const QString dbIdent = quoteIdent(db, db.scalar(QStringLiteral("select current_database()")).toString());
        db.exec(QStringLiteral("grant connect on database %1 to %2").arg(dbIdent, ident));
        QStringList logins;
        for (const db::Row& r : db.select(QStringLiteral(
                 "select z.RoleName from ZeltaLoginRole z join pg_roles x on x.rolname = z.RoleName order by z.RoleName")))
            logins << quoteIdent(db, r.text(QStringLiteral("RoleName")));
        // Many at once: one statement per thousand logins.
        for (qsizetype i = 0; i < logins.size(); i += 1000)
            db.exec(QStringLiteral("grant %1 to %2").arg(logins.mid(i, 1000).join(QStringLiteral(", ")), ident));
    });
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
    // A service role goes with the last database whose logins it acts for.
    if (db.tableExists(QStringLiteral("ZeltaServiceRole"))) {
        const QString dbIdent = quoteIdent(db, db.scalar(QStringLiteral("select current_database()")).toString());
        for (const db::Row& r : db.select(QStringLiteral(
                 "select s.RoleName from ZeltaServiceRole s join pg_roles x on x.rolname = s.RoleName order by 1"))) {
            const QString name = r.text(QStringLiteral("RoleName"));
            const QString ident = quoteIdent(db, name);
            db.exec(QStringLiteral("revoke connect on database %1 from %2").arg(dbIdent, ident));
            if (db.scalar(QStringLiteral("select count(*) from pg_auth_members m join pg_roles x on x.oid = m.member "
                                         "where x.rolname = ?"),
                          {name})
                    .toInt() > 0)
                continue;
            try {
                db.exec(QStringLiteral("drop role %1").arg(ident));
            } catch (const db::DbError&) {
                // Still holds rights on another database: it stays for that one.
            }
        }
    }
    // The right roles hold privileges only, which "drop owned" takes back.
    for (int action : rightRoleActions()) {
        const QString role = rightRole(tag, action);
        if (db.scalar(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}).toInt() == 0) continue;
        const QString ident = quoteIdent(db, role);
        db.exec(QStringLiteral("drop owned by %1").arg(ident));
        db.exec(QStringLiteral("drop role %1").arg(ident));
    }
    db.exec(QStringLiteral("drop owned by %1").arg(groupIdent));
    db.exec(QStringLiteral("drop role if exists %1").arg(groupIdent));
}

}  // namespace zelta::setup::security
