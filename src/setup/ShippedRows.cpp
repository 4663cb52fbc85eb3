/*
 * Seeds a new database with its starting rows and creates its first administrator. fillInitialRows
 * inserts the four tree roots through insertRoot, then one Functions row per action index, one
 * SelfInfo row of sixteen captions, and, for each fixed dictionary, a DDMagTable entry plus one
 * row per value in that dictionary's own table. createAdministrator finds the SysTree root through
 * treeRoot, so fillInitialRows must have run first. It then builds a unit, a post and an employee
 * beneath that root and hands the employee to the org helpers for login, rights, scope and
 * password.
 */
#include "setup/ShippedRows.h"

#include "org/PathTree.h"
#include "org/StaffAccounts.h"

namespace zelta::setup::shipped {

using db::DbError;
using db::Params;
using db::Statement;
using db::yesNo;

namespace {

// Indexed by action number: functionName reads this array and fillInitialRows stores each index as
// F_Actions, so reordering the names changes which action each row names.
const char* const kFunctionNames[kActionCount] = {
    "权限管理",         "单位信息",         "组织机构/岗位",    "人员信息",
    "自定义信息设置",   "数据字典",         "结果分档模板",     "考核指标库构建",
    "考核模板管理",     "考核流程管理",     "考核表设计",       "自评 / 反馈",
    "主评 / 辅导",      "最终修正",         "工资级别设置",     "帐套管理",
    "帐套设置",         "绩效工资管理",     "机构得分对比分析", "机构得分统计分析",
    "机构结果分布情况", "员工得分对比分析", "员工得分统计分析", "员工结果分布情况",
    "机构考核明细",     "员工考核明细",
};

// One code table: the table that holds its values (also stored as the DDMagTable TableCode), its
// caption, and the values themselves.
struct Dictionary {
    const char* table;
    const char* caption;
    const char* values;  // separated by '|'
};

// Each table named here must already exist with a Text column, because fillInitialRows inserts
// into it by name.
const Dictionary kDictionaries[] = {
    {"E_Political", "政治面貌", "中共党员|中共预备党员|共青团员|民主党派|群众"},
    {"E_Nation", "民族", "汉族|蒙古族|回族|藏族|维吾尔族|苗族|彝族|壮族|布依族|朝鲜族|满族|侗族|瑶族|白族|土家族|哈尼族|哈萨克族|傣族|黎族"},
    {"E_EduLevel", "学历", "博士研究生|硕士研究生|大学本科|大学专科|中专|高中|初中及以下"},
    {"E_JG", "籍贯", "北京|天津|河北|山西|内蒙古|辽宁|吉林|黑龙江|上海|江苏|浙江|安徽|福建|江西|山东|河南|湖北|湖南|广东|广西|海南|重庆|四川|贵州|云南|陕西|甘肃"},
    {"E_HKSZD", "户口所在地", "本市城镇|本市农村|外省市城镇|外省市农村"},
    {"E_PaperType", "证件类型", "居民身份证|护照|军官证|港澳居民来往内地通行证|台湾居民来往大陆通行证"},
    {"E_MarriageState", "婚姻状况", "未婚|已婚|离异|丧偶"},
    {"E_HealthState", "健康状况", "健康|良好|一般|较差"},
    {"E_BloodType", "血型", "A型|B型|O型|AB型|其他"},
    {"EP_Sort", "合同类型", "固定期限劳动合同|无固定期限劳动合同|以完成一定工作任务为期限的劳动合同|劳务合同|实习协议"},
    {"EP_EngageType", "用工形式", "全日制|非全日制|劳务派遣|退休返聘|实习"},
};

// Inserts a root with an empty parent and ST_IDClass 0, which is the mark treeRoot searches for.
// Path and order need the generated id, so they are set by a second statement. For example, prefix
// "S_" and id 7 give path "S_7_" and ST_Order 7. withLevel also writes ST_NowLevel 0 and is used
// only for SysTree.
TreeRoot insertRoot(Database& db, const QString& table, const QString& prefix, const QString& name,
                    bool withLevel) {
    const QString sql = withLevel
                            ? QStringLiteral("insert into %1(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel,ST_UseFlag) "
                                             "values ('',?,0,0,0)")
                            : QStringLiteral("insert into %1(ST_Parent,ST_Info,ST_IDClass,ST_UseFlag) "
                                             "values ('',?,0,0)");
    const qint64 id = db.insertReturning(sql.arg(table), {name}, QStringLiteral("ST_ID"));
    const QString path = prefix + QString::number(id) + QLatin1Char('_');
    db.exec(QStringLiteral("update %1 set ST_Path=?, ST_Order=? where ST_ID=?").arg(table), {path, id, id});
    return {id, path};
}

}  // namespace

// An out-of-range index returns an empty string instead of reading past the array.
QString functionName(int index) {
    if (index < 0 || index >= kActionCount) return {};
    return QString::fromUtf8(kFunctionNames[index]);
}

void fillInitialRows(Database& db, const QString& companyName) {
    insertRoot(db, QStringLiteral("SysTree"), kOrgRootPrefix, companyName, true);
    insertRoot(db, QStringLiteral("ContentClass"), kKpiARootPrefix, QStringLiteral("指标分类A"), false);
    insertRoot(db, QStringLiteral("ContentClass2"), kKpiBRootPrefix, QStringLiteral("指标分类B"), false);
    insertRoot(db, QStringLiteral("ExamModelGroup"), kGroupRootPrefix, QStringLiteral("考核表模板分组"), false);

    Statement fn = db.prepare(QStringLiteral("insert into Functions(F_Name,F_Actions) values (?,?)"));
    // F_Actions is the index itself, so row i carries the name of action i.
    for (int i = 0; i < kActionCount; ++i) fn.execute({functionName(i), i});

    QStringList selfCols, marks;
    Params captions;
    // Column names, placeholders and captions are built in step (SI_Self1 to SI_Self16, sixteen
    // '?', captions numbered 1 to 16), because the values are bound by position.
    for (int i = 1; i <= 16; ++i) {
        selfCols << QStringLiteral("SI_Self%1").arg(i);
        marks << QStringLiteral("?");
        captions << QStringLiteral("自定义%1").arg(i);
    }
    db.exec(QStringLiteral("insert into SelfInfo(%1) values (%2)").arg(selfCols.join(','), marks.join(',')),
            captions);

    Statement dd = db.prepare(QStringLiteral("insert into DDMagTable(TableName,TableCode) values (?,?)"));
    for (const Dictionary& d : kDictionaries) {
        // The caption goes into TableName and the table's own name into TableCode.
        dd.execute({QString::fromUtf8(d.caption), QString::fromLatin1(d.table)});
        // Table names here come from the fixed list above, never from data.
        Statement v = db.prepare(QStringLiteral("insert into %1(Text) values (?)").arg(QString::fromLatin1(d.table)));
        // Splitting on '|' yields one row per value, in listed order; the four-value marriage
        // list, for example, gives four rows.
        for (const QString& value : QString::fromUtf8(d.values).split(QLatin1Char('|'))) v.execute({value});
    }
}

TreeRoot treeRoot(Database& db, const QString& table) {
    // The root is the ST_IDClass 0 row, and ordering by ST_ID picks the earliest if there are
    // several. Before fillInitialRows has run there is none, and this throws DbError.
    const auto row = db.selectOne(QStringLiteral("select ST_ID,ST_Path from %1 where ST_IDClass=0 order by ST_ID").arg(table));
    if (!row) throw DbError(QStringLiteral("%1 缺少根节点").arg(table));
    return {row->id(QStringLiteral("ST_ID")), row->text(QStringLiteral("ST_Path"))};
}

Administrator createAdministrator(Database& db, const QString& login, const QString& password,
                                  const QString& name, const QString& unitName,
                                  const QString& postName) {
    using namespace zelta::org;
    const TreeRoot root = treeRoot(db, QStringLiteral("SysTree"));
    Administrator a;
    // The unit sits at level 1 under the root and the post at level 2 under the unit. Each child
    // path is built here as parent path + id + '_', so with root "S_1_", unit 5 and post 6 the
    // post path is "S_1_5_6_".
    a.unitId = insertTreeRowIn(db, TreeKind::Org, 1, root.path, unitName, UnitNode);
    const QString unitPath = root.path + QString::number(a.unitId) + QLatin1Char('_');
    a.postId = insertTreeRowIn(db, TreeKind::Org, 2, unitPath, postName, PostNode);
    const QString postPath = unitPath + QString::number(a.postId) + QLatin1Char('_');
    // E_Num holds the login, while E_Dpt and E_Post hold the unit and post names as text.
    a.eId = db.insertReturning(
        QStringLiteral("insert into Employee(E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post) values (?,?,0,?,?,?)"),
        {login, name, yesNo(true), unitName, postName}, QStringLiteral("E_ID"));
    writePlacement(db, a.eId, placementForPost(a.postId, postPath, 2));
    // The login row is created before rights, data scope and the password are attached to the
    // employee.
    createLogin(db, a.eId);
    grantAllRights(db, a.eId);
    setDataScope(db, a.eId, 3);
    setPassword(db, a.eId, password);
    return a;
}

}  // namespace zelta::setup::shipped
