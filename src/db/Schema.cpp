/*
 * Describes every table, view, index and trigger of the database, builds them in an empty database
 * and upgrades older ones step by step. buildTables yields engine-neutral TableDefs that Dialect
 * turns into each engine's create table statement, while the SQL for views, indexes and most
 * triggers is written once for both engines. create() lays the whole current layout in one
 * inTransaction call and records kCurrentVersion in ZeltaMeta. upgrade() reads the recorded
 * version and runs each missing step in its own inTransaction call together with its version
 * update. A failing step therefore leaves the last finished version recorded.
 */
#include "db/Schema.h"

#include "db/AuditTrail.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"

namespace zelta::db::schema {

namespace {

using K = ColumnKind;

// Column list shared by the tree-shaped tables. Only SysTree asks for ST_NowLevel, which is placed
// between ST_IDClass and ST_Path, so column positions differ by one between SysTree and the
// others.
std::vector<ColumnDef> treeColumns(bool withLevel) {
    std::vector<ColumnDef> c = {
        {"ST_ID", K::AutoId},       {"ST_Parent", K::Text}, {"ST_Info", K::Text},
        {"ST_IDClass", K::Int},
    };
    if (withLevel) c.push_back({"ST_NowLevel", K::Int});
    c.push_back({"ST_Path", K::Text});
    c.push_back({"ST_Order", K::Int});
    c.push_back({"ST_UseFlag", K::Int});
    return c;
}

// Every change of a score, a correction, an audit or a veto, written with the change. Laid
// by create() and, for older databases, by upgrade step 2.
TableDef scoreHistoryTable() {
    // Rows point to the run object, table and data row they touched through EO_ID, ET_ID and
    // ED_ID; the indexes below serve a lookup by each.
    return {"ScoreHistory",
            {{"SH_ID", K::AutoId}, {"SH_Time", K::Text}, {"SH_UserID", K::Int}, {"SH_UserName", K::Text},
             {"SH_Kind", K::Int}, {"EO_ID", K::Int}, {"ET_ID", K::Int}, {"ED_ID", K::Int}, {"SH_Field", K::Text},
             {"SH_OldValue", K::Number, "null"}, {"SH_NewValue", K::Number, "null"}, {"SH_Memo", K::Memo}}};
}
// create() and upgrade step 2 both run this same list, so new and upgraded databases end up with
// the same indexes. The first index leads with EO_ID, so it serves lookups by object alone as well
// as by object and kind.
const char* const kScoreHistoryIndexes[] = {
    "create index ix_scorehistory_eo on ScoreHistory (EO_ID, SH_Kind)",
    "create index ix_scorehistory_et on ScoreHistory (ET_ID)",
    "create index ix_scorehistory_ed on ScoreHistory (ED_ID)",
};

// The audit trail of administrative changes (db/AuditTrail.h), written with each change and
// never changed after: the triggers below refuse every update and delete. Laid by create()
// and, for older databases, by upgrade step 3.
TableDef auditTable() {
    return {"AuditLog",
            {{"AL_ID", K::AutoId}, {"AL_Time", K::Text}, {"AL_UserID", K::Int}, {"AL_UserName", K::Text},
             {"AL_Kind", K::Int}, {"AL_ObjectID", K::Int}, {"AL_Object", K::Memo}, {"AL_OldValue", K::Memo},
             {"AL_NewValue", K::Memo}, {"AL_Memo", K::Memo}}};
}
// The indexes are the same text for both engines; only the triggers differ. PostgreSQL needs a
// plpgsql function for the trigger to call and covers update and delete in one trigger, while
// SQLite gets one raise(abort) trigger per event.
QStringList auditStatements(Engine engine) {
    QStringList s = {
        QStringLiteral("create index ix_auditlog_time on AuditLog (AL_Time)"),
        QStringLiteral("create index ix_auditlog_kind on AuditLog (AL_Kind, AL_Time)"),
    };
    if (engine == Engine::Postgres) {
        // "create or replace" succeeds whether or not the function already exists.
        s << QStringLiteral("create or replace function zelta_audit_unchangeable() returns trigger language plpgsql "
                            "as $f$ begin raise exception '操作日志不能修改或删除'; end $f$")
          << QStringLiteral("create trigger auditlog_unchangeable before update or delete on AuditLog "
                            "for each row execute function zelta_audit_unchangeable()");
    } else {
        s << QStringLiteral("create trigger auditlog_no_update before update on AuditLog "
                            "begin select raise(abort, '操作日志不能修改或删除'); end")
          << QStringLiteral("create trigger auditlog_no_delete before delete on AuditLog "
                            "begin select raise(abort, '操作日志不能修改或删除'); end");
    }
    return s;
}

// The order of this list is the order in which create() makes the tables. The views are created
// afterwards, so every table a view reads already exists.
std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    // Organization, staff and users
    t.push_back({"SysTree", treeColumns(true)});
    // Organize and Post have no AutoId of their own; they are keyed by a nullable ST_ID.
    // V_DptObject joins Organize.ST_ID to ExamObject.EO_Accept.
    t.push_back({"Organize",
                 {{"ST_ID", K::IntNull}, {"O_Name", K::Text}, {"O_Number", K::Text}, {"O_SName", K::Text},
                  {"O_Sort", K::Text}, {"O_Work", K::Memo}, {"O_Function", K::Memo}, {"O_MagArea", K::Memo}}});
    t.push_back({"Post",
                 {{"ST_ID", K::IntNull}, {"P_Name", K::Text}, {"P_Number", K::Text}, {"P_Sort", K::Text},
                  {"P_ReqForLan", K::Text}, {"P_ReqAge", K::Text}, {"P_ReqSex", K::Text}, {"P_ReqEdu", K::Text},
                  {"P_ReqSpec", K::Text}, {"P_ReqSkill", K::Text}, {"P_ReqExper", K::Text},
                  {"P_General", K::Memo}, {"P_Duty", K::Memo}, {"P_Right", K::Memo}, {"P_MagArea", K::Memo}}});
    {
        std::vector<ColumnDef> c = {
            {"E_ID", K::AutoId},          {"E_Num", K::Text, nullptr, true},
            {"E_Name", K::Text, nullptr, true},
            {"E_State", K::Int},          {"E_Admin", K::YesNo},        {"E_Dpt", K::Text},
            {"E_Post", K::Text},          {"E_Sex", K::Text},           {"E_Birthday", K::Date},
            {"E_ComeTime", K::Date},      {"E_Political", K::Text},     {"E_Nation", K::Text},
            {"E_EduLevel", K::Text},      {"E_NativePlace", K::Text},   {"E_HKSZD", K::Text},
            {"E_PaperType", K::Text},     {"E_MarriageState", K::Text}, {"E_HealthState", K::Text},
            {"E_BloodType", K::Text},     {"E_PaperNumber", K::Text},   {"E_WorkPhone", K::Text},
            {"E_HandSet", K::Text},       {"E_Email", K::Text},         {"E_Stature", K::Text},
            {"E_ComputerAbility", K::Text}, {"E_LanguageAbility", K::Text}, {"E_Like", K::Memo},
            {"E_BeGoodAt", K::Memo},      {"E_Memo", K::Memo},          {"E_Photo", K::Picture},
            {"EP_Num", K::Text},          {"EP_Sort", K::Text},         {"EP_EngageType", K::Text},
            {"EP_BeginTime", K::Date},    {"EP_EndTime", K::Date},      {"EP_State", K::Memo},
            {"EP_text", K::Memo},         {"EP_Memo", K::Memo},
        };
        static const char* selfNames[] = {"E_Self1",  "E_Self2",  "E_Self3",  "E_Self4",
                                          "E_Self5",  "E_Self6",  "E_Self7",  "E_Self8",
                                          "E_Self9",  "E_Self10", "E_Self11", "E_Self12",
                                          "E_Self13", "E_Self14", "E_Self15", "E_Self16"};
        // Sixteen spare columns: indexes 0–9 (E_Self1–E_Self10) are Text, 10–13
        // (E_Self11–E_Self14) are Date, and 14–15 (E_Self15, E_Self16) are Memo. For example, i =
        // 12 gives E_Self13, a Date.
        for (int i = 0; i < 16; ++i)
            c.push_back({selfNames[i], i < 10 ? K::Text : (i < 14 ? K::Date : K::Memo)});
        t.push_back({"Employee", c});
    }
    {
        // The unique index ux_empsys_e allows at most one EmpSys row per E_ID. Each ES_1–ES_10 and
        // ES_Post column has its own index.
        std::vector<ColumnDef> c = {{"E_ID", K::IntNull}};
        static const char* es[] = {"ES_0", "ES_1", "ES_2", "ES_3", "ES_4", "ES_5",
                                   "ES_6", "ES_7", "ES_8", "ES_9", "ES_10"};
        for (const char* n : es) c.push_back({n, K::Int, nullptr, true});
        c.push_back({"ES_Post", K::Int});
        t.push_back({"EmpSys", c});
    }
    // A login is tied to a staff row by E_ID. ux_user_name makes U_Name unique regardless of
    // letter case, so "Wang" and "wang" cannot both exist.
    t.push_back({"UserTable",
                 {{"E_ID", K::IntNull}, {"U_Name", K::Text}, {"U_Pwd", K::Text},
                  {"UR_DBRight", K::Int, "1", true}, {"UR_DBRightName", K::Text, "'个人'"}}});
    t.push_back({"Functions", {{"F_Name", K::Text}, {"F_Actions", K::Int}}});
    // Rights are looked up by person and action through ix_userright_e on (E_ID, F_Actions).
    t.push_back({"UserRight",
                 {{"E_ID", K::IntNull}, {"F_Name", K::Text}, {"F_Actions", K::Int}, {"UR_IsRight", K::YesNo}}});
    {
        std::vector<ColumnDef> c;
        static const char* si[] = {"SI_Self1",  "SI_Self2",  "SI_Self3",  "SI_Self4",
                                   "SI_Self5",  "SI_Self6",  "SI_Self7",  "SI_Self8",
                                   "SI_Self9",  "SI_Self10", "SI_Self11", "SI_Self12",
                                   "SI_Self13", "SI_Self14", "SI_Self15", "SI_Self16"};
        for (const char* n : si) c.push_back({n, K::Text});
        t.push_back({"SelfInfo", c});
    }
    t.push_back({"DDMagTable", {{"DDM_ID", K::AutoId}, {"TableName", K::Text}, {"TableCode", K::Text}}});
    // One two-column table (DD_ID, Text) for each name in dictionaryTables(), named exactly as in
    // that list.
    for (const QString& d : dictionaryTables()) {
        // Names must outlive the definitions: keep them in a static list.
        static std::vector<QByteArray> names;
        // buildTables is called only from tables(), whose static runs it once, so this list is
        // filled only once per run.
        names.push_back(d.toLatin1());
        t.push_back({names.back().constData(), {{"DD_ID", K::AutoId}, {"Text", K::Text}}});
    }

    // Grades, KPIs and templates
    t.push_back({"CompanyModel",
                 {{"CM_ID", K::AutoId}, {"CM_Name", K::Text}, {"CM_Total", K::Int}, {"CM_CreateMan", K::Text},
                  {"CM_CreateTime", K::Date}, {"CM_Describe", K::Text}, {"CM_Flag", K::Flag}}});
    t.push_back({"CMDetail",
                 {{"CMD_ID", K::AutoId}, {"CM_ID", K::Int}, {"CMD_Name", K::Text}, {"CMD_Max", K::Int},
                  {"CMD_Min", K::Int}, {"CMD_Say", K::Text}}});
    // These three tree tables use the layout without ST_NowLevel.
    t.push_back({"ContentClass", treeColumns(false)});
    t.push_back({"ContentClass2", treeColumns(false)});
    t.push_back({"ExamModelGroup", treeColumns(false)});
    t.push_back({"ExamContent",
                 {{"EC_ID", K::AutoId}, {"EC_Name", K::Text}, {"EC_Memo", K::Memo}, {"EC_IfPub", K::Flag},
                  {"E_ID", K::IntNull}, {"ST_ID", K::IntNull}, {"Con_ST_ID", K::IntNull}}});
    t.push_back({"ContentConsult",
                 {{"CCo_ID", K::AutoId}, {"EC_ID", K::IntNull}, {"CCo_Name", K::Text}, {"CCo_Exp", K::Number}}});
    t.push_back({"ExamModel",
                 {{"EM_ID", K::AutoId}, {"EM_Name", K::Text}, {"EM_IfPub", K::Flag}, {"EM_Total", K::Int},
                  {"EM_NowTotal", K::Int}, {"EM_Flag", K::YesNo}, {"EM_Describe", K::Memo},
                  {"ST_ID", K::IntNull}, {"E_ID", K::IntNull}, {"EM_CreateTime", K::Date},
                  {"EM_CreateMan", K::Text}}});
    // Links a template (EM_ID) to a content item (EC_ID) with its points; ix_exammodeldata_em
    // finds all rows of one template.
    t.push_back({"ExamModelData",
                 {{"EMD_ID", K::AutoId}, {"EM_ID", K::Int}, {"EC_ID", K::Int}, {"EMD_ExamContent", K::Text},
                  {"EMD_Point", K::Int}}});

    // Appraisal runs
    t.push_back({"ExamItemFlow",
                 {{"EIF_ID", K::AutoId}, {"EIF_Name", K::Text}, {"EIF_BeginTime", K::Date},
                  {"EIF_EndTime", K::Date}, {"EIF_NowFlag", K::Flag}, {"EIF_IfOld", K::Flag},
                  {"EIF_IsDel", K::Flag}}});
    // EO_Class decides what EO_Accept refers to: with 1, V_EmpObject joins it to a staff E_ID;
    // with 0, V_DptObject joins it to Organize.ST_ID.
    t.push_back({"ExamObject",
                 {{"EO_ID", K::AutoId},        {"EIF_ID", K::Int},          {"EO_Class", K::Int},
                  {"EO_Accept", K::Int},       {"EO_BeginFlag", K::YesNo},  {"EO_NowPower", K::Int},
                  {"EO_AdminMan", K::Int},     {"EO_AdminName", K::Text},   {"EO_SelfSum", K::Number},
                  {"EO_AdminSum", K::Number},  {"EO_EndFlag", K::YesNo},    {"EO_IfOneNo", K::YesNo},
                  {"EO_OneNoMemo", K::Memo},   {"EO_AdminEdit", K::Number}, {"EO_AdminEditMemo", K::Memo},
                  {"EO_Judge", K::Memo},       {"EO_Sum", K::Number},       {"EO_CMDName", K::Text}}});
    // The chain runs ExamObject → ExamTable (by EO_ID) → ExamData (by ET_ID) → ExamDataConsult (by
    // ED_ID). ix_examtable_eo, ix_examdata_et and ix_examdataconsult_ed serve each link.
    t.push_back({"ExamTable",
                 {{"ET_ID", K::AutoId},        {"EO_ID", K::Int},           {"ET_Name", K::Text},
                  {"EM_ID", K::Int},           {"ET_EMName", K::Text},      {"ET_NowTotal", K::Number},
                  {"ET_Power", K::Int},        {"ET_AcceptMan", K::Int},    {"ET_AcceptName", K::Text},
                  {"ET_AdminMan", K::Int},     {"ET_AdminName", K::Text},   {"ET_SelfFlag", K::YesNo},
                  {"ET_SelfSum", K::Number},   {"ET_SelfIdea", K::Memo},    {"ET_AdminFlag", K::YesNo},
                  {"ET_AdminSum", K::Number},  {"ET_Modify", K::Number},    {"ET_ModifyMemo", K::Memo},
                  {"ET_Sum", K::Number},       {"ET_AdminIdea", K::Memo},   {"ET_Interview", K::Memo}}});
    t.push_back({"ExamData",
                 {{"ED_ID", K::AutoId},        {"ET_ID", K::Int},           {"EC_ID", K::Int},
                  {"ED_ExamContent", K::Memo}, {"ED_Point", K::Number},     {"ED_DownEDC", K::YesNo},
                  {"ED_SelfRight", K::Number}, {"ED_SelfPoint", K::Number}, {"ED_AdminRight", K::Number},
                  {"ED_AdminPoint", K::Number}, {"ED_Aim", K::Memo},        {"ED_Sum", K::Number}}});
    t.push_back({"ExamDataConsult",
                 {{"EDC_ID", K::AutoId}, {"ED_ID", K::Int}, {"EDC_Name", K::Text}, {"EDC_Exp", K::Number}}});
    t.push_back({"PerNote",
                 {{"PN_ID", K::AutoId}, {"ET_ID", K::Int}, {"PN_Time", K::Text}, {"PN_Info", K::Memo},
                  {"PN_Check", K::YesNo}, {"PN_Memo", K::Memo}}});

    // Pay
    t.push_back({"PayLevel",
                 {{"PL_ID", K::AutoId}, {"PL_Name", K::Text}, {"PL_IsOgn", K::YesNo}, {"PL_OgnLevel", K::Int}}});
    // EmpPay and OgnPay share one shape: an amount per pay level and grade detail, found through
    // the (PL_ID, CMD_ID) indexes.
    t.push_back({"EmpPay",
                 {{"EP_ID", K::AutoId}, {"PL_ID", K::Int}, {"CMD_ID", K::Int}, {"EP_Mod", K::Number},
                  {"EP_Num", K::Money}}});
    t.push_back({"OgnPay",
                 {{"OP_ID", K::AutoId}, {"PL_ID", K::Int}, {"CMD_ID", K::Int}, {"OP_Mod", K::Number},
                  {"OP_Num", K::Money}}});
    t.push_back({"ExamAccTem", {{"EAT_ID", K::AutoId}, {"EAT_Name", K::Text}}});
    t.push_back({"ExamAccItems",
                 {{"EAI_ID", K::AutoId}, {"EAT_ID", K::Int}, {"EAI_Name", K::Text}, {"EAI_Type", K::Int},
                  {"EAI_Initialize", K::Money}}});
    t.push_back({"ExamEmpAccTem", {{"E_ID", K::Int}, {"EAT_ID", K::Int}, {"PL_ID", K::Int}}});
    t.push_back({"ExamPayName", {{"EPN_ID", K::AutoId}, {"EIF_ID", K::Int}, {"EIF_Name", K::Text}}});
    // ix_examemppaydata_run on (EPN_ID, EAT_ID, E_ID) serves reads of one pay run by template and
    // person.
    t.push_back({"ExamEmpPayData",
                 {{"EEPD_ID", K::AutoId}, {"EPN_ID", K::Int}, {"EAT_ID", K::Int}, {"E_ID", K::Int},
                  {"EAI_ID", K::Int}, {"EEPD_EAIName", K::Text}, {"EEPD_EAIType", K::Int},
                  {"EEPD_Pay", K::Money}}});
    t.push_back({"AccountTemplet", {{"AT_ID", K::AutoId}, {"AT_Name", K::Text}}});
    // Upgrade steps 2 and 3 build these two tables from the same functions, so a new database and
    // an upgraded one share their layout.
    t.push_back(scoreHistoryTable());
    t.push_back(auditTable());
    return t;
}

// Views: written once, in SQL both engines run. The staff directory holds what every user
// may know of a colleague (name, number, unit, post, work contacts), never the personal
// columns; lists of people read it rather than Employee, so on a secured server they need no
// right to the personal rows.
// Each column is named, so that the views built on it keep their columns whatever happens
// to Employee's.
const char* const kDirectoryView =
    "create view V_EmpDirectory as select E_ID as E_ID, E_Num as E_Num, E_Name as E_Name, E_State as E_State, "
    "E_Admin as E_Admin, E_Dpt as E_Dpt, E_Post as E_Post, E_Sex as E_Sex, E_WorkPhone as E_WorkPhone, "
    "E_Email as E_Email from Employee";
// V_User reads people through V_EmpDirectory, so it carries only directory columns. The inner join
// keeps only staff who have a login row.
const char* const kUserView =
    "create view V_User as select V_EmpDirectory.E_ID, V_EmpDirectory.E_State, V_EmpDirectory.E_Name, "
    "V_EmpDirectory.E_Num, V_EmpDirectory.E_Admin, V_EmpDirectory.E_Dpt, V_EmpDirectory.E_Post, "
    "V_EmpDirectory.E_Sex, UserTable.U_Name, UserTable.UR_DBRight, UserTable.UR_DBRightName from "
    "V_EmpDirectory inner join UserTable on V_EmpDirectory.E_ID = UserTable.E_ID";
// Keeps only rows with EO_Class = 1. ExamObject has no E_ID column of its own, so the added staff
// columns do not clash with ExamObject.*.
const char* const kEmpObjectView =
    "create view V_EmpObject as select ExamObject.*, V_EmpDirectory.E_ID, V_EmpDirectory.E_Name, "
    "V_EmpDirectory.E_Num, V_EmpDirectory.E_Dpt, V_EmpDirectory.E_Post from ExamObject inner join "
    "V_EmpDirectory on ExamObject.EO_Accept = V_EmpDirectory.E_ID where ExamObject.EO_Class = 1";
// The order matters: V_EmpDirectory must exist before V_User and V_EmpObject, which read it.
const char* const kViews[] = {
    kDirectoryView,
    kUserView,
    "create view V_DptObject as select ExamObject.*, Organize.ST_ID, Organize.O_Name from ExamObject "
    "inner join Organize on ExamObject.EO_Accept = Organize.ST_ID where ExamObject.EO_Class = 0",
    kEmpObjectView,
};

// Indexes for the hot lookups, and the case-blind uniqueness of staff numbers and logins.
const char* const kIndexes[] = {
    "create index ix_systree_parent on SysTree (ST_Parent)",
    "create index ix_systree_class on SysTree (ST_IDClass)",
    "create index ix_organize_st on Organize (ST_ID)",
    "create index ix_post_st on Post (ST_ID)",
    "create unique index ux_employee_num on Employee (lower(E_Num))",
    "create index ix_employee_state on Employee (E_State)",
    "create unique index ux_empsys_e on EmpSys (E_ID)",
    "create index ix_empsys_1 on EmpSys (ES_1)",
    "create index ix_empsys_2 on EmpSys (ES_2)",
    "create index ix_empsys_3 on EmpSys (ES_3)",
    "create index ix_empsys_4 on EmpSys (ES_4)",
    "create index ix_empsys_5 on EmpSys (ES_5)",
    "create index ix_empsys_6 on EmpSys (ES_6)",
    "create index ix_empsys_7 on EmpSys (ES_7)",
    "create index ix_empsys_8 on EmpSys (ES_8)",
    "create index ix_empsys_9 on EmpSys (ES_9)",
    "create index ix_empsys_10 on EmpSys (ES_10)",
    "create index ix_empsys_post on EmpSys (ES_Post)",
    "create unique index ux_user_name on UserTable (lower(U_Name))",
    "create index ix_user_e on UserTable (E_ID)",
    "create index ix_userright_e on UserRight (E_ID, F_Actions)",
    "create index ix_contentclass_parent on ContentClass (ST_Parent)",
    "create index ix_contentclass2_parent on ContentClass2 (ST_Parent)",
    "create index ix_exammodelgroup_parent on ExamModelGroup (ST_Parent)",
    "create index ix_cmdetail_cm on CMDetail (CM_ID)",
    "create index ix_examcontent_st on ExamContent (ST_ID)",
    "create index ix_examcontent_st2 on ExamContent (Con_ST_ID)",
    "create index ix_contentconsult_ec on ContentConsult (EC_ID)",
    "create index ix_exammodel_st on ExamModel (ST_ID)",
    "create index ix_exammodeldata_em on ExamModelData (EM_ID)",
    "create index ix_examobject_eif on ExamObject (EIF_ID, EO_Class, EO_Accept)",
    "create index ix_examtable_eo on ExamTable (EO_ID)",
    "create index ix_examtable_accept on ExamTable (ET_AcceptMan)",
    "create index ix_examtable_admin on ExamTable (ET_AdminMan)",
    // Everyone's worklist looks for the objects he corrects.
    "create index if not exists ix_examobject_adminman on ExamObject (EO_AdminMan)",
    "create index ix_examdata_et on ExamData (ET_ID)",
    "create index ix_examdataconsult_ed on ExamDataConsult (ED_ID)",
    "create index ix_pernote_et on PerNote (ET_ID)",
    "create index ix_emppay_level on EmpPay (PL_ID, CMD_ID)",
    "create index ix_ognpay_level on OgnPay (PL_ID, CMD_ID)",
    "create index ix_examaccitems_eat on ExamAccItems (EAT_ID)",
    "create index ix_examempacctem_e on ExamEmpAccTem (E_ID)",
    "create index ix_exampayname_eif on ExamPayName (EIF_ID)",
    "create index ix_examemppaydata_run on ExamEmpPayData (EPN_ID, EAT_ID, E_ID)",
};

// The update runs first; a result of 0 means no SchemaVersion row exists yet, so one is inserted.
// In a fresh database from create() this takes the insert; each later upgrade step takes the
// update.
void setVersion(Database& db, int v) {
    if (db.exec(QStringLiteral("update ZeltaMeta set MetaValue=? where MetaKey='SchemaVersion'"),
                {QString::number(v)}) == 0)
        db.exec(QStringLiteral("insert into ZeltaMeta(MetaKey,MetaValue) values ('SchemaVersion',?)"),
                {QString::number(v)});
}

// Upgrade steps: step k brings a database from version k-1 to k. Version 1 is the first
// layout, laid by create(); later steps are appended here and never edited.
using Step = void (*)(Database&);
// The entry at index v - 2 brings a database to version v, so entry 0 is step 2. upgrade() relies
// on this offset. The list is built once, on first use.
const std::vector<Step>& steps() {
    static const std::vector<Step> s = {
        [](Database& db) {  // 2: the score history
            // A Dialect for the open engine, so the same TableDef yields that engine's create
            // table text.
            db.exec(Dialect(db.engine()).createTable(scoreHistoryTable()));
            for (const char* i : kScoreHistoryIndexes) db.exec(QString::fromUtf8(i));
        },
        [](Database& db) {  // 3: the audit trail
            db.exec(Dialect(db.engine()).createTable(auditTable()));
            // The indexes and triggers run in the same inTransaction call as the table and the
            // version update, so version 3 is recorded only if all of them succeed.
            for (const QString& s : auditStatements(db.engine())) db.exec(s);
            // A secured server's logins must not write or read it from the first moment.
            if (roles::active(db)) audit::installServerGuard(db, roles::groupRole(roles::activeTag(db)));
        },
        [](Database& db) {  // 4: the staff directory, read by the views of people
            // V_User and V_EmpObject are dropped before V_EmpDirectory because they read it. "if
            // exists" lets a database that never had V_EmpDirectory pass. The three views are then
            // re-created in the order they depend on each other.
            for (const char* v : {"V_User", "V_EmpObject", "V_EmpDirectory"})
                db.exec(QStringLiteral("drop view if exists %1").arg(QLatin1String(v)));
            db.exec(QString::fromUtf8(kDirectoryView));
            db.exec(QString::fromUtf8(kUserView));
            db.exec(QString::fromUtf8(kEmpObjectView));
            // A secured server's views run with the reader's rights; the new ones as well.
            if (db.isPostgres())
                for (const char* v : {"V_User", "V_EmpObject"})
                    db.exec(QStringLiteral("alter view %1 set (security_invoker = true)").arg(QLatin1String(v)));
        },
        [](Database& db) {  // 5: the objects a final corrector has, found without reading the project's all
            // The same index is in kIndexes; "if not exists" keeps this step from failing where
            // the index is already there.
            db.exec(QStringLiteral("create index if not exists ix_examobject_adminman on ExamObject (EO_AdminMan)"));
        },
    };
    return s;
}

}  // namespace

// Built on the first call and kept for the run; every caller receives a reference to the same
// list.
const std::vector<TableDef>& tables() {
    static const std::vector<TableDef> t = buildTables();
    return t;
}

const QStringList& dictionaryTables() {
    static const QStringList names = {
        QStringLiteral("E_Political"),     QStringLiteral("E_Nation"),      QStringLiteral("E_EduLevel"),
        QStringLiteral("E_JG"),            QStringLiteral("E_HKSZD"),       QStringLiteral("E_PaperType"),
        QStringLiteral("E_MarriageState"), QStringLiteral("E_HealthState"), QStringLiteral("E_BloodType"),
        QStringLiteral("EP_Sort"),         QStringLiteral("EP_EngageType"),
    };
    return names;
}

bool isDictionaryTable(const QString& name) {
    // The match ignores case, so "e_nation" counts as a dictionary table.
    return dictionaryTables().contains(name, Qt::CaseInsensitive);
}

// Runs every statement in one inTransaction call, ending with the version row. ZeltaMeta is
// created and marked only when missing, so an existing meta table keeps its rows.
void create(Database& db) {
    const Dialect dialect(db.engine());
    inTransaction(db, [&] {
        if (!db.tableExists(QStringLiteral("ZeltaMeta"))) {
            db.exec(QStringLiteral("create table ZeltaMeta (MetaKey varchar(64) primary key, MetaValue varchar(512))"));
            db.exec(QStringLiteral("insert into ZeltaMeta(MetaKey,MetaValue) values ('Application','ZELTA')"));
        }
        for (const TableDef& t : tables()) db.exec(dialect.createTable(t));
        for (const char* v : kViews) db.exec(QString::fromUtf8(v));
        for (const char* i : kIndexes) db.exec(QString::fromUtf8(i));
        for (const char* i : kScoreHistoryIndexes) db.exec(QString::fromUtf8(i));
        for (const QString& s : auditStatements(db.engine())) db.exec(s);
        // A new database is marked with the current version directly: its layout already includes
        // what steps 2–5 add (score history, audit trail, directory views, EO_AdminMan index), so
        // upgrade() has nothing to run on it.
        setVersion(db, kCurrentVersion);
    });
}

int version(Database& db) {
    return db.scalar(QStringLiteral("select MetaValue from ZeltaMeta where MetaKey='SchemaVersion'")).toInt();
}

void upgrade(Database& db) {
    const int have = version(db);
    // A database newer than the program is refused rather than run with code that does not know
    // its layout.
    if (have > kCurrentVersion)
        throw DbError(QStringLiteral("数据库版本(%1)高于程序所支持的版本(%2)，请升级程序").arg(have).arg(kCurrentVersion));
    // Any value below 1 counts as a database whose layout was never laid.
    if (have < 1) throw DbError(QStringLiteral("数据库尚未建立表结构"));
    // Example: with version 2 recorded and kCurrentVersion at 5, this runs steps().at(1), at(2)
    // and at(3), reaching versions 3, 4 and 5. Each runs in its own transaction with its version
    // update, so a failure in the step to 4 leaves 3 recorded, and the next upgrade resumes at 4.
    for (int v = have + 1; v <= kCurrentVersion; ++v) {
        inTransaction(db, [&] {
            steps().at(v - 2)(db);
            setVersion(db, v);
        });
    }
}

}  // namespace zelta::db::schema
