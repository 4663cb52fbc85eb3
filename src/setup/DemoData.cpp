/*
 * Writes the demo organization with its appraisal and pay setup, then runs the demo appraisal year
 * over it. DemoWriter::run writes, in order, the shipped initial rows, the unit and post tree with
 * its employees and logins, the grade templates, the KPI trees with their KPIs and scales, the
 * evaluation templates, and the pay levels and account set. Later steps read what earlier ones
 * left in the writer (the administrator's id, the active grades, the KPI ids, the payroll
 * members), so that order must hold. Random choices come from one fixed-seed generator, and dates
 * are taken relative to the day of the run.
 */
#include "setup/DemoData.h"

#include <QHash>
#include <algorithm>
#include <random>
#include <vector>

#include "setup/ShippedRows.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffAccounts.h"
#include "setup/DemoCycle.h"

// The demo organization: a small technology company a newcomer can click through. Everything
// is written through the same helpers the program uses, in one transaction, so the demo keeps
// every rule the checker verifies.

namespace zelta::setup::demo {

using namespace zelta::db;

namespace {

using org::TreeKind;

// The company name handed to fillInitialRows.
const QString kCompany = QStringLiteral("华宇科技有限公司");
// Serves as the administrator's name and post name, and as the creator name on grade and
// evaluation templates.
const QString kAdminName = QStringLiteral("系统管理员");
// Appended to the administrator's login name and to each person's pinyin to form the e-mail
// column.
const QString kMailDomain = QStringLiteral("@huayu-tech.cn");

// ---------------------------------------------------------------- organization

struct UnitSpec {
    // The key kPosts entries and child units use to refer to this unit, and that Seat stores.
    const char* key;
    const char* parent;  // nullptr: under the root
    const char* name;
    // number, shortName, sort, work, function and area go into the unit's Organize row through
    // describeUnit; name is the tree row's text.
    const char* number;
    const char* shortName;
    const char* sort;
    const char* work;
    const char* function;
    const char* area;
    const char* phone;  // office phone prefix
};

// Depth first: a unit, then (through its posts) its people, then its sub-units.
const UnitSpec kUnits[] = {
    {"gm", nullptr, "总经理办公室", "HY-01", "总办", "管理部门", "负责公司日常经营管理的统筹协调和重大事项的督办。",
     "制定公司发展战略和年度经营计划；组织召开经营会议；协调各部门工作。", "公司整体经营管理", "021-6432"},
    {"it", nullptr, "信息中心", "HY-02", "信息中心", "职能部门", "负责公司信息系统的建设、运行维护和信息安全。",
     "规划信息化建设；维护网络、服务器和办公系统；管理系统账号与权限。", "公司信息系统与网络", "021-6432"},
    {"hr", nullptr, "人力资源部", "HY-03", "人力部", "职能部门", "负责人员招聘、培训、绩效考核和薪酬福利管理。",
     "编制人力资源规划；组织招聘与培训；实施绩效考核；核算薪酬和社保。", "公司人力资源", "021-6432"},
    {"fin", nullptr, "财务部", "HY-04", "财务部", "职能部门", "负责公司会计核算、资金管理、预算和税务工作。",
     "编制财务报表；管理资金收付；组织全面预算；办理纳税申报。", "公司财务与资金", "021-6432"},
    {"mkt", nullptr, "市场营销部", "HY-05", "营销部", "业务部门", "负责市场推广、品牌建设和全国销售管理。",
     "制定营销策略；组织市场活动；管理各区域销售团队和大客户。", "全国市场与销售", "021-6432"},
    {"east", "mkt", "华东区销售部", "HY-0501", "华东销售", "业务部门", "负责华东地区的产品销售和客户服务。",
     "完成华东区销售指标；开发和维护区域客户；收集市场信息。", "上海、江苏、浙江、安徽", "021-6432"},
    {"sh", "east", "上海销售组", "HY-050101", "上海组", "业务部门", "负责上海地区客户的开发与维护。",
     "完成上海地区销售任务；跟进商机和回款。", "上海市", "021-6432"},
    {"hz", "east", "杭州销售组", "HY-050102", "杭州组", "业务部门", "负责浙江地区客户的开发与维护。",
     "完成浙江地区销售任务；跟进商机和回款。", "浙江省", "0571-8672"},
    {"south", "mkt", "华南区销售部", "HY-0502", "华南销售", "业务部门", "负责华南地区的产品销售和客户服务。",
     "完成华南区销售指标；开发和维护区域客户；收集市场信息。", "广东、广西、福建、海南", "020-3861"},
    {"gz", "south", "广州销售组", "HY-050201", "广州组", "业务部门", "负责广东地区客户的开发与维护。",
     "完成广东地区销售任务；跟进商机和回款。", "广东省", "020-3861"},
    {"rd", nullptr, "技术研发部", "HY-06", "研发部", "研发部门", "负责公司产品的研发、测试和技术支持。",
     "制定技术路线；组织产品开发与测试；保障产品质量与交付。", "公司产品与技术", "021-6432"},
    {"dev", "rd", "软件开发组", "HY-0601", "开发组", "研发部门", "负责产品功能的设计与编码实现。",
     "完成需求开发；编写单元测试；参与代码评审。", "产品开发", "021-6432"},
    {"qa", "rd", "测试组", "HY-0602", "测试组", "研发部门", "负责产品的测试和质量保证。",
     "编写测试用例；执行功能和性能测试；跟踪缺陷。", "产品质量", "021-6432"},
    {"pd", "rd", "产品设计组", "HY-0603", "产品组", "研发部门", "负责产品规划、需求分析和交互设计。",
     "调研用户需求；编写产品需求文档；设计界面原型。", "产品规划与设计", "021-6432"},
};

// A post of a unit, matched to it by key. holders is the number of employee seats created for it;
// head marks only its first seat as the unit's head.
struct PostSpec {
    const char* unit;
    const char* name;
    bool head;
    int holders;
    // A sort equal to the management sort switches describePost to the manager age range, rights
    // and area texts.
    const char* sort;
    const char* edu;
    const char* experience;
    const char* duty;
};

// The administrator's own post (信息中心 / 系统管理员) comes from createAdministrator.
const PostSpec kPosts[] = {
    {"gm", "总经理", true, 1, "管理类", "硕士研究生及以上", "十年以上企业管理经验", "主持公司全面经营管理工作，对董事会负责。"},
    {"gm", "副总经理", false, 1, "管理类", "大学本科及以上", "八年以上管理经验", "协助总经理分管营销和研发工作。"},
    {"gm", "行政主管", false, 1, "职能类", "大学本科及以上", "五年以上行政管理经验", "负责行政事务、会议组织和公文管理。"},
    {"gm", "行政专员", false, 2, "职能类", "大学专科及以上", "一年以上相关经验", "负责前台接待、办公用品和后勤服务。"},
    {"it", "网络工程师", false, 1, "技术类", "大学本科及以上", "三年以上网络运维经验", "负责网络设备、服务器的运行维护。"},
    {"it", "IT支持专员", false, 1, "技术类", "大学专科及以上", "一年以上桌面支持经验", "负责办公电脑、软件的安装与故障处理。"},
    {"hr", "人力资源经理", true, 1, "管理类", "大学本科及以上", "五年以上人力资源管理经验", "负责人力资源部全面工作。"},
    {"hr", "招聘专员", false, 1, "职能类", "大学本科及以上", "两年以上招聘经验", "负责招聘渠道维护、简历筛选和面试安排。"},
    {"hr", "薪酬绩效专员", false, 1, "职能类", "大学本科及以上", "两年以上薪酬绩效经验", "负责绩效考核组织和薪酬核算。"},
    {"hr", "培训专员", false, 1, "职能类", "大学本科及以上", "一年以上培训经验", "负责培训计划的制定与实施。"},
    {"fin", "财务经理", true, 1, "管理类", "大学本科及以上，中级会计师", "五年以上财务管理经验", "负责财务部全面工作和财务分析。"},
    {"fin", "会计", false, 2, "职能类", "大学本科及以上，会计从业资格", "两年以上会计工作经验", "负责日常账务处理和报表编制。"},
    {"fin", "出纳", false, 1, "职能类", "大学专科及以上", "一年以上出纳经验", "负责现金和银行收付、票据管理。"},
    {"mkt", "营销总监", true, 1, "管理类", "大学本科及以上", "八年以上销售管理经验", "负责公司营销体系建设和销售目标达成。"},
    {"mkt", "市场策划专员", false, 2, "销售类", "大学本科及以上", "两年以上市场策划经验", "负责市场活动策划、品牌推广和宣传资料。"},
    {"east", "华东区销售经理", true, 1, "管理类", "大学本科及以上", "五年以上销售管理经验", "负责华东区销售团队管理和业绩达成。"},
    {"east", "大客户经理", false, 2, "销售类", "大学本科及以上", "三年以上大客户销售经验", "负责区域重点客户的开发和维护。"},
    {"sh", "上海销售组组长", true, 1, "销售类", "大学本科及以上", "三年以上销售经验", "带领小组完成上海地区销售任务。"},
    {"sh", "销售代表", false, 5, "销售类", "大学专科及以上", "一年以上销售经验", "负责客户拜访、商务洽谈和合同回款。"},
    {"hz", "杭州销售组组长", true, 1, "销售类", "大学本科及以上", "三年以上销售经验", "带领小组完成浙江地区销售任务。"},
    {"hz", "销售代表", false, 3, "销售类", "大学专科及以上", "一年以上销售经验", "负责客户拜访、商务洽谈和合同回款。"},
    {"south", "华南区销售经理", true, 1, "管理类", "大学本科及以上", "五年以上销售管理经验", "负责华南区销售团队管理和业绩达成。"},
    {"south", "大客户经理", false, 1, "销售类", "大学本科及以上", "三年以上大客户销售经验", "负责区域重点客户的开发和维护。"},
    {"gz", "广州销售组组长", true, 1, "销售类", "大学本科及以上", "三年以上销售经验", "带领小组完成广东地区销售任务。"},
    {"gz", "销售代表", false, 4, "销售类", "大学专科及以上", "一年以上销售经验", "负责客户拜访、商务洽谈和合同回款。"},
    {"rd", "研发总监", true, 1, "管理类", "硕士研究生及以上", "十年以上软件研发经验", "负责技术路线规划和研发团队管理。"},
    {"rd", "系统架构师", false, 1, "技术类", "硕士研究生及以上", "八年以上软件开发经验", "负责系统架构设计和关键技术攻关。"},
    {"dev", "开发组长", true, 1, "技术类", "大学本科及以上", "五年以上软件开发经验", "负责开发任务分配、代码评审和进度管理。"},
    {"dev", "高级软件工程师", false, 3, "技术类", "大学本科及以上", "五年以上软件开发经验", "负责核心模块的设计与开发。"},
    {"dev", "软件工程师", false, 8, "技术类", "大学本科及以上", "一年以上软件开发经验", "负责功能模块的编码、单元测试和文档编写。"},
    {"dev", "实习生", false, 2, "技术类", "大学本科在读", "不限", "在导师指导下参与开发和测试工作。"},
    {"qa", "测试组长", true, 1, "技术类", "大学本科及以上", "五年以上软件测试经验", "负责测试计划制定和测试团队管理。"},
    {"qa", "测试工程师", false, 5, "技术类", "大学本科及以上", "一年以上软件测试经验", "负责测试用例编写、执行和缺陷跟踪。"},
    {"pd", "产品经理", true, 1, "技术类", "大学本科及以上", "五年以上产品经理经验", "负责产品规划、需求管理和版本计划。"},
    {"pd", "UI设计师", false, 2, "技术类", "大学本科及以上", "两年以上界面设计经验", "负责产品界面和交互设计。"},
};

// Used in array order: the person at index i becomes staff number E plus i + 1 in four digits and
// takes seat i.
struct Person {
    const char* name;
    // Plain letters that become the local part of the e-mail.
    const char* pinyin;
    bool male;
    const char* nation;  // nullptr: 汉族
};

// Enough names for every seat above and the suspended staff at the end.
const Person kPeople[] = {
    {"张建国", "zhangjianguo", true, nullptr}, {"王芳", "wangfang", false, nullptr},
    {"李明辉", "liminghui", true, nullptr},    {"刘晓燕", "liuxiaoyan", false, nullptr},
    {"陈志强", "chenzhiqiang", true, nullptr}, {"杨丽娟", "yanglijuan", false, nullptr},
    {"赵海峰", "zhaohaifeng", true, nullptr},  {"黄静", "huangjing", false, nullptr},
    {"周涛", "zhoutao", true, nullptr},        {"吴敏", "wumin", false, nullptr},
    {"徐磊", "xulei", true, nullptr},          {"孙婷婷", "suntingting", false, nullptr},
    {"马俊杰", "majunjie", true, "回族"},      {"朱雪梅", "zhuxuemei", false, nullptr},
    {"胡斌", "hubin", true, nullptr},          {"郭佳慧", "guojiahui", false, nullptr},
    {"何宇航", "heyuhang", true, nullptr},     {"高欣怡", "gaoxinyi", false, nullptr},
    {"林浩然", "linhaoran", true, nullptr},    {"罗丽华", "luolihua", false, nullptr},
    {"郑国栋", "zhengguodong", true, nullptr}, {"梁思雨", "liangsiyu", false, nullptr},
    {"谢文博", "xiewenbo", true, nullptr},     {"宋雅婷", "songyating", false, nullptr},
    {"唐晓东", "tangxiaodong", true, nullptr}, {"许诗涵", "xushihan", false, nullptr},
    {"韩志刚", "hanzhigang", true, nullptr},   {"冯秀英", "fengxiuying", false, nullptr},
    {"邓永超", "dengyongchao", true, nullptr}, {"曹颖", "caoying", false, nullptr},
    {"彭宇", "pengyu", true, nullptr},         {"曾丽", "zengli", false, nullptr},
    {"覃海波", "qinhaibo", true, "壮族"},      {"田甜", "tiantian", false, nullptr},
    {"董建新", "dongjianxin", true, nullptr},  {"潘晓琳", "panxiaolin", false, nullptr},
    {"蒋伟", "jiangwei", true, nullptr},       {"蔡梦琪", "caimengqi", false, nullptr},
    {"余海涛", "yuhaitao", true, nullptr},     {"杜娟", "dujuan", false, nullptr},
    {"叶子豪", "yezihao", true, nullptr},      {"程桂英", "chengguiying", false, nullptr},
    {"魏东", "weidong", true, nullptr},        {"苏晴", "suqing", false, nullptr},
    {"吕明", "lvming", true, nullptr},         {"丁雪", "dingxue", false, nullptr},
    {"任杰", "renjie", true, nullptr},         {"沈佳琪", "shenjiaqi", false, nullptr},
    {"姚远", "yaoyuan", true, nullptr},        {"卢艳", "luyan", false, nullptr},
    {"姜涛", "jiangtao", true, nullptr},       {"崔颖", "cuiying", false, nullptr},
    {"钟鸣", "zhongming", true, nullptr},      {"谭玉兰", "tanyulan", false, nullptr},
    {"陆一凡", "luyifan", true, nullptr},      {"汪晓敏", "wangxiaomin", false, nullptr},
    {"范振宇", "fanzhenyu", true, nullptr},    {"金秀珍", "jinxiuzhen", false, "朝鲜族"},
    {"石磊", "shilei", true, nullptr},         {"廖琳", "liaolin", false, nullptr},
    {"贾鹏", "jiapeng", true, nullptr},        {"夏雨", "xiayu", false, nullptr},
    {"方志远", "fangzhiyuan", true, nullptr},  {"阿依古丽", "ayiguli", false, "维吾尔族"},
    {"邹凯", "zoukai", true, nullptr},         {"熊婧", "xiongjing", false, nullptr},
    {"秦川", "qinchuan", true, nullptr},       {"白雪", "baixue", false, nullptr},
};

// Native places with the area code that starts their identity numbers.
struct Place {
    const char* name;
    const char* code;
};
// One place is drawn per person; its name fills the native place and its code the first six digits
// of the identity number.
const Place kPlaces[] = {{"上海", "310104"}, {"江苏", "320102"}, {"浙江", "330106"}, {"安徽", "340102"},
                         {"山东", "370102"}, {"河南", "410105"}, {"湖北", "420106"}, {"湖南", "430104"},
                         {"广东", "440106"}, {"四川", "510107"}, {"北京", "110105"}, {"福建", "350102"}};

// pick draws by entry, so an entry listed twice is twice as likely as one listed once.
const char* const kHukou[] = {"本市城镇", "本市城镇", "外省市城镇", "外省市农村", "本市农村"};
const char* const kBlood[] = {"A型", "B型", "O型", "O型", "AB型"};
const char* const kHobbies[] = {"跑步、羽毛球", "阅读、旅行", "摄影", "游泳、登山", "书法", "篮球", "音乐、电影", "烹饪"};
// A mobile number is one of these prefixes followed by eight random digits.
const char* const kMobilePrefixes[] = {"138", "139", "136", "158", "186", "187", "135", "150", "177", "189"};

// Identity card number with its check character (ISO 7064 MOD 11-2).
QString identityNumber(const char* area, const QDate& birthday, int sequence, bool male) {
    // Keeps the last three digits of the sequence and, when their parity does not match the sex
    // (odd for male), adds one: a male with 998 gets 999, a female with 999 wraps to 000.
    int seq = sequence % 1000;
    if ((seq % 2 == 1) != male) seq = (seq + 1) % 1000;
    // Six area digits, eight birthday digits and three sequence digits make the 17 characters the
    // loop below weighs.
    const QString body = QString::fromLatin1(area) + birthday.toString(QStringLiteral("yyyyMMdd")) +
                         QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    // Each digit times its weight; the sum modulo 11 indexes the check string, so a remainder of 2
    // yields X.
    for (int i = 0; i < 17; ++i) sum += body.at(i).digitValue() * weights[i];
    static const char checks[] = "10X98765432";
    return body + QLatin1Char(checks[sum % 11]);
}

// ---------------------------------------------------------------- KPIs and templates

enum class Scale { Rate, Count, Satisfaction, Deadline, Accuracy, Conduct };

// One line of a KPI's scoring guide: its text and the value stored as CCo_Exp.
struct ScaleLine {
    const char* text;
    double exp;
};

// Lines run from best to worst; the return after the switch only serves a value outside the
// enumerators.
std::vector<ScaleLine> scaleLines(Scale s) {
    switch (s) {
        case Scale::Rate:
            return {{"超额完成目标（完成率100%以上），得90-100分", 100},
                    {"完成目标（完成率95%-100%），得80-90分", 90},
                    {"基本完成目标（完成率85%-95%），得70-80分", 80},
                    {"部分完成目标（完成率70%-85%），得60-70分", 70},
                    {"未完成目标（完成率低于70%），得0-60分", 60}};
        case Scale::Count:
            return {{"超过计划数量20%以上，得90-100分", 100},
                    {"达到计划数量，得80-90分", 90},
                    {"达到计划数量的80%以上，得60-80分", 80},
                    {"低于计划数量的80%，得0-60分", 60}};
        case Scale::Satisfaction:
            return {{"满意度95%以上且无有效投诉，得90-100分", 100},
                    {"满意度90%-95%，得80-90分", 90},
                    {"满意度80%-90%，得60-80分", 80},
                    {"满意度低于80%或出现有效投诉，得0-60分", 60}};
        case Scale::Deadline:
            return {{"全部按期完成且质量优良，得90-100分", 100},
                    {"个别任务延期但不影响整体进度，得75-90分", 90},
                    {"多项任务延期，影响整体进度，得60-75分", 75},
                    {"严重延期，造成较大损失，得0-60分", 60}};
        case Scale::Accuracy:
            return {{"考核期内无差错，得90-100分", 100},
                    {"出现1-2次轻微差错并及时纠正，得75-90分", 90},
                    {"出现3次以上差错或1次较大差错，得60-75分", 75},
                    {"出现重大差错造成损失，得0-60分", 60}};
        case Scale::Conduct:
            return {{"表现突出，堪称表率，得90-100分", 100},
                    {"表现良好，较好地达到要求，得75-90分", 90},
                    {"表现一般，基本达到要求，得60-75分", 75}};
    }
    return {};
}

// A node of a classification tree. A parent's key must come earlier in the same array, because
// addClassTree looks parents up as it inserts.
struct ClassSpec {
    const char* key;
    const char* parent;  // nullptr: under the root
    const char* name;
};

// Tree A of KPI classes; kKpis refers to these keys through classA.
const ClassSpec kClassesA[] = {
    {"perf", nullptr, "业绩指标"},    {"fin", "perf", "财务类"},       {"sales", "perf", "市场销售类"},
    {"proj", "perf", "项目研发类"},   {"ops", "perf", "运营管理类"},   {"ability", nullptr, "能力指标"},
    {"skill", "ability", "专业能力"}, {"lead", "ability", "管理能力"}, {"attitude", nullptr, "态度指标"},
};
// Tree B of KPI classes; kKpis refers to these keys through classB.
const ClassSpec kClassesB[] = {
    {"mgr", nullptr, "管理岗位"},   {"func", nullptr, "职能岗位"},   {"hr", "func", "人力资源"},
    {"acct", "func", "财务会计"},   {"admin", "func", "行政后勤"},   {"sales", nullptr, "销售岗位"},
    {"tech", nullptr, "技术岗位"},  {"dev", "tech", "软件开发"},     {"qa", "tech", "软件测试"},
};
// Template groups; TemplateSpec::group refers to these keys.
const ClassSpec kGroups[] = {
    {"mgr", nullptr, "管理人员"},      {"func", nullptr, "职能人员"}, {"biz", nullptr, "业务人员"},
    {"sales", "biz", "销售类"},        {"rd", "biz", "技术研发类"},
};

// classA and classB are keys of kClassesA and kClassesB, pub becomes EC_IfPub, and scale picks the
// lines written to ContentConsult for the KPI.
struct KpiSpec {
    const char* name;
    const char* classA;  // nullptr: not filed in tree A
    const char* classB;  // nullptr: not filed in tree B
    bool pub;
    Scale scale;
    const char* memo;
};

// Template lines find these by exact name, so renaming one here needs the same change in
// templates(), or writeTemplates throws.
const KpiSpec kKpis[] = {
    {"销售额完成率", "sales", "sales", true, Scale::Rate, "考核期内实际销售额与计划销售额之比。"},
    {"回款率", "sales", "sales", true, Scale::Rate, "考核期内实际回款金额与应收账款金额之比。"},
    {"新客户开发数量", "sales", "sales", true, Scale::Count, "考核期内新签约客户的数量。"},
    {"客户满意度", "sales", "sales", true, Scale::Satisfaction, "以客户满意度调查结果和投诉情况为依据。"},
    {"市场活动执行效果", "sales", "sales", true, Scale::Rate, "市场活动的按计划执行情况和带来的有效商机。"},
    {"部门预算控制率", "fin", "mgr", true, Scale::Rate, "部门实际费用控制在预算范围内的程度。"},
    {"部门目标完成率", "ops", "mgr", true, Scale::Rate, "部门年度、季度工作目标的完成情况。"},
    {"团队建设与人才培养", "lead", "mgr", true, Scale::Conduct, "团队氛围、人员稳定性和下属培养情况。"},
    {"跨部门协作", "attitude", "mgr", true, Scale::Conduct, "与其他部门沟通配合、共同完成工作的情况。"},
    {"项目按期交付率", "proj", "dev", true, Scale::Deadline, "按计划时间节点交付的项目或版本所占比例。"},
    {"代码质量（缺陷密度）", "proj", "dev", true, Scale::Accuracy, "每千行代码在测试和上线后发现的缺陷数。"},
    {"需求完成数量", "proj", "dev", true, Scale::Count, "考核期内完成开发并通过验收的需求数量。"},
    {"测试用例覆盖率", "proj", "qa", true, Scale::Rate, "测试用例覆盖的需求点占全部需求点的比例。"},
    {"缺陷发现及时率", "proj", "qa", true, Scale::Deadline, "在测试阶段及时发现并提交的缺陷所占比例。"},
    {"线上事故次数", "proj", "tech", true, Scale::Accuracy, "因本人工作原因造成的生产环境事故次数。"},
    {"招聘计划完成率", "ops", "hr", true, Scale::Rate, "按期到岗人数与招聘计划人数之比。"},
    {"培训计划完成率", "ops", "hr", true, Scale::Rate, "按计划完成的培训项目所占比例及培训效果。"},
    {"薪酬核算准确率", "ops", "hr", true, Scale::Accuracy, "工资、社保核算的准确性和及时性。"},
    {"财务报表及时准确率", "fin", "acct", true, Scale::Deadline, "月度、季度财务报表按时报送且数据准确。"},
    {"费用报销审核差错率", "fin", "acct", true, Scale::Accuracy, "费用报销审核中出现差错的次数。"},
    {"行政服务满意度", "ops", "admin", true, Scale::Satisfaction, "员工对行政后勤服务的满意程度。"},
    {"专业知识与技能", "skill", nullptr, true, Scale::Conduct, "掌握本岗位所需专业知识和技能的程度。"},
    {"学习与创新", "skill", nullptr, false, Scale::Conduct, "主动学习新知识、提出改进建议并付诸实施的情况。"},
    {"工作纪律与出勤", "attitude", nullptr, true, Scale::Accuracy, "遵守公司规章制度和考勤纪律的情况。"},
    {"责任心与敬业精神", "attitude", nullptr, true, Scale::Conduct, "对待工作的责任感、主动性和投入程度。"},
    {"信息系统可用率", nullptr, "tech", false, Scale::Rate, "办公和业务系统在工作时间内可正常使用的时间比例。"},
};

struct TemplateLine {
    const char* kpi;
    int weight;
};
struct TemplateSpec {
    const char* group;
    const char* name;
    bool pub;
    const char* describe;
    std::vector<TemplateLine> lines;
};

// The weights of each template but the draft add up to 100, e.g. 30+15+20+15+10+10 for the first.
// writeTemplates stores the sum and flags a template only at exactly 100, so the draft's 30+20+20
// = 70 is stored unflagged.
std::vector<TemplateSpec> templates() {
    return {
        {"mgr", "部门负责人季度考核表", true, "适用于各部门、各小组负责人的季度考核。",
         {{"部门目标完成率", 30}, {"部门预算控制率", 15}, {"团队建设与人才培养", 20}, {"跨部门协作", 15},
          {"专业知识与技能", 10}, {"责任心与敬业精神", 10}}},
        {"sales", "销售人员月度考核表", true, "适用于销售代表和大客户经理的月度考核。",
         {{"销售额完成率", 35}, {"回款率", 20}, {"新客户开发数量", 15}, {"客户满意度", 15},
          {"工作纪律与出勤", 5}, {"责任心与敬业精神", 10}}},
        {"rd", "软件研发人员季度考核表", true, "适用于软件工程师和架构师的季度考核。",
         {{"项目按期交付率", 25}, {"代码质量（缺陷密度）", 25}, {"需求完成数量", 15}, {"线上事故次数", 10},
          {"专业知识与技能", 10}, {"学习与创新", 5}, {"责任心与敬业精神", 10}}},
        {"rd", "测试人员季度考核表", true, "适用于测试工程师的季度考核。",
         {{"测试用例覆盖率", 30}, {"缺陷发现及时率", 25}, {"项目按期交付率", 15}, {"专业知识与技能", 15},
          {"工作纪律与出勤", 5}, {"责任心与敬业精神", 10}}},
        {"func", "职能人员季度考核表", true, "适用于行政、人事、财务等职能岗位的季度考核。",
         {{"行政服务满意度", 20}, {"专业知识与技能", 20}, {"跨部门协作", 15}, {"工作纪律与出勤", 15},
          {"责任心与敬业精神", 15}, {"学习与创新", 15}}},
        // A draft whose weights do not reach 100 yet: listed, but not usable.
        {"func", "人力资源专员考核表（草稿）", false, "尚在设计中，权重未分配完。",
         {{"招聘计划完成率", 30}, {"培训计划完成率", 20}, {"薪酬核算准确率", 20}}},
    };
}

// A grade band: its max and min score and its description, written as one CMDetail row.
struct GradeSpec {
    const char* name;
    int max;
    int min;
    const char* say;
};

// ---------------------------------------------------------------- writer

class DemoWriter {
public:
    // The fixed seed makes every run take the same draws in the same order; today_ is read once,
    // so all dates of a run refer to the same day.
    explicit DemoWriter(Database& db) : db_(db), today_(QDate::currentDate()), rng_(20240315) {}

    // Steps run in dependency order: the organization fills adminId_ and members_, the grade
    // templates fill activeGrades_ and the KPIs fill kpiIds_, each read by a later step.
    DemoLogins run() {
        shipped::fillInitialRows(db_, kCompany);
        // The org tree's root, under which every top-level unit is placed.
        root_ = shipped::treeRoot(db_, QStringLiteral("SysTree"));
        writeOrganization();
        writeGradeTemplates();
        writeKpis();
        writeTemplates();
        writePay();
        DemoLogins logins;
        // The second line takes the ordinary employee's name, unit and post recorded when E0002
        // was inserted.
        logins.lines << QStringLiteral("admin / admin123 （系统管理员，全部权限）")
                     << QStringLiteral("E0002 / 123456 （普通员工 %1，%2 %3）").arg(ordinaryName_, ordinaryUnit_, ordinaryPost_);
        return logins;
    }

private:
    // A written unit, found by key when its posts and sub-units are inserted. path is the parent's
    // path plus the unit's id and an underscore, the form every tree path here takes.
    struct UnitNode {
        qint64 id = 0;
        int level = 0;
        QString path, name, phone;
    };
    // One employee place: the post's id, path and level for the placement, the unit key, and
    // whether this is the unit head's or a trainee's seat.
    struct Seat {
        qint64 postId = 0;
        QString postPath, postName, unitKey;
        int postLevel = 0;
        bool head = false;
        bool trainee = false;
    };

    // Uniform in the inclusive range [lo, hi], with hi no lower than lo; each call takes exactly
    // one draw from rng_, e.g. rand(1, 12) gives 1 + draw % 12.
    int rand(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }
    template <std::size_t N>
    QString pick(const char* const (&list)[N]) {
        // One draw modulo the list size.
        return QString::fromUtf8(list[rng_() % N]);
    }

    // Inserts the unit's tree row at level under parentPath and returns its ST_ID; the descriptive
    // columns follow in describeUnit.
    qint64 addUnit(const UnitSpec& u, const QString& parentPath, int level) {
        return org::insertTreeRowIn(db_, TreeKind::Org, level, parentPath, QString::fromUtf8(u.name), org::UnitNode);
    }

    void describeUnit(qint64 id, const UnitSpec& u) {
        db_.exec(QStringLiteral("update Organize set O_Number=?, O_SName=?, O_Sort=?, O_Work=?, O_Function=?, O_MagArea=? "
                                "where ST_ID=?"),
                 {QString::fromUtf8(u.number), QString::fromUtf8(u.shortName), QString::fromUtf8(u.sort),
                  QString::fromUtf8(u.work), QString::fromUtf8(u.function), QString::fromUtf8(u.area), id});
    }

    // number becomes GW- and three digits, e.g. 7 gives GW-007. The duty text fills both P_General
    // and P_Duty.
    void describePost(qint64 id, const PostSpec& p, int number) {
        const bool manager = QString::fromUtf8(p.sort) == QStringLiteral("管理类");
        db_.exec(QStringLiteral("update Post set P_Number=?, P_Sort=?, P_ReqForLan=?, P_ReqAge=?, P_ReqSex=?, P_ReqEdu=?, "
                                "P_ReqSpec=?, P_ReqSkill=?, P_ReqExper=?, P_General=?, P_Duty=?, P_Right=?, P_MagArea=? "
                                "where ST_ID=?"),
                 {QStringLiteral("GW-%1").arg(number, 3, 10, QLatin1Char('0')), QString::fromUtf8(p.sort),
                  QStringLiteral("英语四级及以上"), manager ? QStringLiteral("30-50岁") : QStringLiteral("22-45岁"),
                  QStringLiteral("不限"), QString::fromUtf8(p.edu), QStringLiteral("相关专业"),
                  QStringLiteral("熟练使用办公软件，具备良好的沟通能力"), QString::fromUtf8(p.experience),
                  QString::fromUtf8(p.duty), QString::fromUtf8(p.duty),
                  manager ? QStringLiteral("部门人员调配、费用审批和考核评价") : QStringLiteral("本岗位工作范围内的事务处理"),
                  manager ? QStringLiteral("本部门全部工作") : QStringLiteral("本岗位职责范围"), id});
    }

    // Walks kUnits in its depth-first order, writing each unit and then its posts so seats come
    // out unit by unit. It then moves one seat forward and inserts one employee per seat, plus two
    // suspended ones, each placed employee with placement and login.
    void writeOrganization() {
        QHash<QString, UnitNode> units;
        std::vector<Seat> seats;
        int postNumber = 0;

        // Writes the unit's posts in kPosts order one level below it and adds one Seat per holder.
        // The unit must already be in units: operator[] on a missing key would insert an empty
        // node.
        auto addPosts = [&](const char* unitKey) {
            const UnitNode& unit = units[QString::fromLatin1(unitKey)];
            for (const PostSpec& p : kPosts) {
                if (qstrcmp(p.unit, unitKey) != 0) continue;
                const QString name = QString::fromUtf8(p.name);
                const qint64 id = org::insertTreeRowIn(db_, TreeKind::Org, unit.level + 1, unit.path, name, org::PostNode);
                describePost(id, p, ++postNumber);
                for (int i = 0; i < p.holders; ++i) {
                    Seat s;
                    s.postId = id;
                    // The post's own path, which the placement needs.
                    s.postPath = unit.path + QString::number(id) + QLatin1Char('_');
                    s.postName = name;
                    s.postLevel = unit.level + 1;
                    s.unitKey = QString::fromLatin1(unitKey);
                    s.head = p.head && i == 0;
                    s.trainee = name == QStringLiteral("实习生");
                    seats.push_back(std::move(s));
                }
            }
        };

        for (const UnitSpec& u : kUnits) {
            const QString key = QString::fromLatin1(u.key);
            UnitNode node;
            node.name = QString::fromUtf8(u.name);
            node.phone = QString::fromLatin1(u.phone);
            // The administrator's unit is not inserted by addUnit: createAdministrator writes it
            // along with the administrator's post and employee, and the unit id comes from its
            // result at level 1.
            if (key == QLatin1String("it")) {
                // The administrator's unit and post, written as `create` writes them.
                const auto a = shipped::createAdministrator(db_, QStringLiteral("admin"), QStringLiteral("admin123"),
                                                            kAdminName, node.name, kAdminName);
                adminId_ = a.eId;
                node.id = a.unitId;
                node.level = 1;
                node.path = root_.path + QString::number(a.unitId) + QLatin1Char('_');
                // The administrator gets the same contact columns as the other staff, with a join
                // date six years back.
                db_.exec(QStringLiteral("update Employee set E_Sex=?, E_Email=?, E_WorkPhone=?, E_ComeTime=? where E_ID=?"),
                         {QStringLiteral("男"), QStringLiteral("admin") + kMailDomain, QStringLiteral("021-64320000"),
                          today_.addYears(-6), adminId_});
                // Skips one post number, so the administrator's post is counted among the numbered
                // posts.
                ++postNumber;
            } else {
                // A parent comes before its children in kUnits, so its node is already in units; a
                // missing one would yield an empty path and level 1.
                const QString parentPath = u.parent ? units[QString::fromLatin1(u.parent)].path : root_.path;
                node.level = u.parent ? units[QString::fromLatin1(u.parent)].level + 1 : 1;
                node.id = addUnit(u, parentPath, node.level);
                node.path = parentPath + QString::number(node.id) + QLatin1Char('_');
            }
            // Every unit, the administrator's included, gets its Organize columns filled.
            describeUnit(node.id, u);
            units.insert(key, node);
            // Posts right after their unit and before the next one, so seat order follows kUnits.
            addPosts(u.key);
        }

        // E0001 is the general manager; E0002 an ordinary software engineer, the demo's
        // everyday login.
        const auto engineer = std::find_if(seats.begin(), seats.end(),
                                           [](const Seat& s) { return s.postName == QStringLiteral("软件工程师"); });
        // Seat 0 is the general manager's, the first post of the first unit, so E0001 is the
        // general manager. This moves the first software engineer seat to index 1 for E0002 and
        // shifts the seats in between back by one.
        std::rotate(seats.begin() + 1, engineer, engineer + 1);

        // Prepared once and run per employee; the Params below must keep this column order.
        Statement insert = db_.prepare(QStringLiteral(
            "insert into Employee(E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post,E_Sex,E_Birthday,E_ComeTime,E_Political,"
            "E_Nation,E_EduLevel,E_NativePlace,E_HKSZD,E_PaperType,E_PaperNumber,E_MarriageState,E_HealthState,"
            "E_BloodType,E_WorkPhone,E_HandSet,E_Email,E_Stature,E_ComputerAbility,E_LanguageAbility,E_Like,"
            "E_BeGoodAt,E_Memo,EP_Num,EP_Sort,EP_EngageType,EP_BeginTime,EP_EndTime,EP_State,EP_text,EP_Memo) "
            "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) returning E_ID"));

        constexpr int peopleCount = static_cast<int>(std::size(kPeople));
        constexpr int suspendedCount = 2;
        // With 63 seats and 68 names, 63 people are placed, indices 63 and 64 become the two
        // suspended staff, and the last three names go unused; with fewer names than seats, the
        // seats past them would stay empty.
        const int placed = std::min(static_cast<int>(seats.size()), peopleCount - suspendedCount);
        for (int i = 0; i < placed + suspendedCount; ++i) {
            const Person& person = kPeople[i];
            const bool suspended = i >= placed;
            const Seat* seat = suspended ? nullptr : &seats[i];
            const UnitNode* unit = seat ? &units[seat->unitKey] : nullptr;
            const QString num = QStringLiteral("E%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString name = QString::fromUtf8(person.name);

            // senior means holding a head seat; suspended staff are neither senior nor trainees.
            const bool senior = seat && seat->head;
            const bool trainee = seat && seat->trainee;
            // Days stop at 28 so every month gives a valid date.
            const QDate birthday = trainee ? QDate(rand(2002, 2004), rand(1, 12), rand(1, 28))
                                   : senior ? QDate(rand(1968, 1984), rand(1, 12), rand(1, 28))
                                            : QDate(rand(1984, 2000), rand(1, 12), rand(1, 28));
            // Age in whole 365-day years, close enough for the ranges below.
            const int age = birthday.daysTo(today_) / 365;
            // The upper bound is clamped so it never falls below 22: age 23 gives min(22, 38) =
            // 22, and the join age is exactly 22.
            const int joinAge = senior ? rand(23, 35) : rand(22, std::max(22, std::min(age - 1, 38)));
            QDate comeTime = trainee ? today_.addMonths(-rand(2, 5)) : birthday.addYears(joinAge).addDays(rand(0, 300));
            // Anyone who would have joined within the last two months is moved to two to eight
            // months ago, so every employee joined at least two months back.
            if (comeTime > today_.addMonths(-2)) comeTime = today_.addMonths(-rand(2, 8));
            const Place& place = kPlaces[rng_() % std::size(kPlaces)];
            // Ternary chains draw only as far as they are evaluated, so an early branch uses fewer
            // draws, and every later value of the run depends on that count.
            const QString political = age < 28 && rand(0, 2) > 0 ? QStringLiteral("共青团员")
                                      : rand(0, 3) == 0          ? QStringLiteral("中共党员")
                                      : rand(0, 15) == 0         ? QStringLiteral("民主党派")
                                                                 : QStringLiteral("群众");
            const QString edu = trainee ? QStringLiteral("大学本科")
                                : senior ? (rand(0, 1) ? QStringLiteral("硕士研究生") : QStringLiteral("大学本科"))
                                         : (rand(0, 5) == 0 ? QStringLiteral("大学专科")
                                                            : rand(0, 4) == 0 ? QStringLiteral("硕士研究生")
                                                                              : QStringLiteral("大学本科"));
            // Technical units get the technical skill texts below.
            const bool tech = seat && (seat->unitKey == QLatin1String("dev") || seat->unitKey == QLatin1String("qa") ||
                                       seat->unitKey == QLatin1String("rd") || seat->unitKey == QLatin1String("it") ||
                                       seat->unitKey == QLatin1String("pd"));

            // Contracts: long-serving heads hold open-ended ones; trainees an internship
            // agreement; everyone else a renewed three-year contract, some of which run out in
            // the coming months so the contract search has something to find.
            QString contractSort = QStringLiteral("固定期限劳动合同");
            QString engage = QStringLiteral("全日制");
            // end stays a null QDate for an open-ended contract; EP_text tests it with isValid.
            QDate begin = comeTime, end;
            QString contractMemo;
            if (trainee) {
                contractSort = QStringLiteral("实习协议");
                engage = QStringLiteral("实习");
                end = comeTime.addMonths(6).addDays(-1);
            } else if (senior && comeTime.daysTo(today_) > 10 * 365) {
                contractSort = QStringLiteral("无固定期限劳动合同");
                begin = comeTime.addYears(6);
            } else if (i % 7 == 3) {
                end = today_.addMonths(1 + (i / 7) % 5).addDays(rand(0, 20));
                begin = std::max(comeTime, end.addYears(-3).addDays(1));
                contractMemo = QStringLiteral("合同即将到期，请及时办理续签手续。");
            } else {
                while (begin.addYears(3) <= today_) begin = begin.addYears(3);
                end = begin.addYears(3).addDays(-1);
            }

            // Suspended staff have no unit, so their work phone is empty.
            const QString phone = unit ? unit->phone + QStringLiteral("%1").arg(rand(1000, 9999)) : QString();
            const QString mobile = pick(kMobilePrefixes) + QStringLiteral("%1").arg(rand(10000000, 99999999));
            // Braced initializers are evaluated left to right, so the rand and pick calls here
            // draw in the listed order.
            Params values{
                num,
                name,
                suspended ? 1 : 0,
                yesNo(senior),
                suspended ? QStringLiteral(" ") : unit->name,
                suspended ? QStringLiteral(" ") : seat->postName,
                person.male ? QStringLiteral("男") : QStringLiteral("女"),
                birthday,
                comeTime,
                political,
                person.nation ? QString::fromUtf8(person.nation) : QStringLiteral("汉族"),
                edu,
                QString::fromUtf8(place.name),
                pick(kHukou),
                QStringLiteral("居民身份证"),
                identityNumber(place.code, birthday, rand(10, 999), person.male),
                age >= 30 || rand(0, 3) == 0 ? QStringLiteral("已婚") : QStringLiteral("未婚"),
                rand(0, 9) == 0 ? QStringLiteral("良好") : QStringLiteral("健康"),
                pick(kBlood),
                phone,
                mobile,
                QString::fromLatin1(person.pinyin) + kMailDomain,
                QString::number(person.male ? rand(166, 185) : rand(155, 170)),
                tech ? QStringLiteral("精通C++/Java开发，熟悉Linux和数据库") : QStringLiteral("熟练使用Office办公软件"),
                rand(0, 2) == 0 ? QStringLiteral("英语六级") : QStringLiteral("英语四级"),
                pick(kHobbies),
                tech ? QStringLiteral("系统设计与问题分析") : QStringLiteral("沟通协调与客户服务"),
                suspended ? (i % 2 ? QStringLiteral("因病休养，暂时待岗。") : QStringLiteral("岗位调整中，暂时待岗。"))
                          : QString(),
                QStringLiteral("HY-%1-%2").arg(begin.year()).arg(i + 1, 4, 10, QLatin1Char('0')),
                contractSort,
                engage,
                begin,
                end,
                QStringLiteral("履行正常"),
                contractSort + (end.isValid() ? QStringLiteral("，期限至%1").arg(formatDate(end)) : QStringLiteral("，无固定期限")),
                contractMemo,
            };
            const qint64 eId = insert.executeReturningId(values);
            if (suspended) continue;  // no placement, login or account set while suspended

            writePlacementAndLogin(eId, *seat);
            // E0002 gets a known password, and its name, unit and post are kept for the login
            // text.
            if (num == QLatin1String("E0002")) {
                org::setPassword(db_, eId, QStringLiteral("123456"));
                ordinaryName_ = name;
                ordinaryUnit_ = unit->name;
                ordinaryPost_ = seat->postName;
            }
            // Only placed staff become members, the candidates writePay puts on the payroll.
            members_.push_back({eId, senior, trainee});
        }
    }

    // Places the employee on the seat's post and creates his login.
    void writePlacementAndLogin(qint64 eId, const Seat& seat) {
        org::writePlacement(db_, eId, org::placementForPost(seat.postId, seat.postPath, seat.postLevel));
        org::createLogin(db_, eId);
        // Unit heads see their own unit's people and results.
        if (seat.head) org::setDataScope(db_, eId, 2);
    }

    // Writes an active five-grade template and an inactive three-grade one; only the active one's
    // grades are kept for the pay rules.
    void writeGradeTemplates() {
        const GradeSpec five[] = {
            {"优秀", 100, 90, "工作业绩突出，全面超额完成各项目标，可作为标杆。"},
            {"良好", 90, 80, "较好地完成各项目标，部分指标超出预期。"},
            {"合格", 80, 70, "完成主要工作目标，达到岗位基本要求。"},
            {"基本合格", 70, 60, "部分目标未完成，需要制定改进计划。"},
            {"不合格", 60, 0, "多数目标未完成，不能胜任岗位要求。"},
        };
        const GradeSpec three[] = {
            {"优", 100, 85, "超出岗位要求。"},
            {"中", 85, 60, "达到岗位要求。"},
            {"差", 60, 0, "未达到岗位要求。"},
        };
        const qint64 active = addGradeTemplate(QStringLiteral("标准五级分档"), QStringLiteral("公司年度和季度考核通用的五级分档。"),
                                               true, std::begin(five), std::end(five));
        // Ordered by CMD_ID; writePay pairs these rows with the mods by position.
        activeGrades_ = db_.select(QStringLiteral("select CMD_ID from CMDetail where CM_ID=? order by CMD_ID"), {active});
        addGradeTemplate(QStringLiteral("简易三级分档"), QStringLiteral("试用期和项目考核可选用的三级分档。"), false,
                         std::begin(three), std::end(three));
    }

    // Writes the template with total 100, dated 90 days back and flagged by active, then one
    // CMDetail row per GradeSpec in [first, last).
    qint64 addGradeTemplate(const QString& name, const QString& describe, bool active, const GradeSpec* first,
                            const GradeSpec* last) {
        const qint64 cm = db_.insertReturning(
            QStringLiteral("insert into CompanyModel(CM_Name,CM_Total,CM_CreateMan,CM_CreateTime,CM_Describe,CM_Flag) "
                           "values (?,?,?,?,?,?)"),
            {name, 100, kAdminName, today_.addDays(-90), describe, active ? 1 : 0}, QStringLiteral("CM_ID"));
        Statement grade = db_.prepare(
            QStringLiteral("insert into CMDetail(CM_ID,CMD_Name,CMD_Max,CMD_Min,CMD_Say) values (?,?,?,?,?)"));
        for (const GradeSpec* g = first; g != last; ++g)
            grade.execute({cm, QString::fromUtf8(g->name), g->max, g->min, QString::fromUtf8(g->say)});
        return cm;
    }

    // A classification tree under its shipped root; `ids` maps each class key to its ST_ID.
    void addClassTree(TreeKind kind, const ClassSpec* first, const ClassSpec* last, QHash<QString, qint64>* ids) {
        // Each tree kind has its own shipped root, whose path prefixes the top-level classes.
        const shipped::TreeRoot root = shipped::treeRoot(db_, org::treeTable(kind));
        QHash<QString, QString> paths;
        QHash<QString, int> levels;
        for (const ClassSpec* c = first; c != last; ++c) {
            const QString key = QString::fromLatin1(c->key);
            // A parent missing from paths would give an empty path and level 1, hence the
            // parents-first order of the arrays.
            const QString parentPath = c->parent ? paths.value(QString::fromLatin1(c->parent)) : root.path;
            const int level = c->parent ? levels.value(QString::fromLatin1(c->parent)) + 1 : 1;
            const qint64 id = org::insertTreeRowIn(db_, kind, level, parentPath, QString::fromUtf8(c->name), 1);
            paths.insert(key, parentPath + QString::number(id) + QLatin1Char('_'));
            levels.insert(key, level);
            ids->insert(key, id);
        }
    }

    // Builds trees A and B first, since each KPI is filed by the class ids they return, then
    // writes each KPI followed by its scale lines.
    void writeKpis() {
        QHash<QString, qint64> classA, classB;
        addClassTree(TreeKind::KpiClassA, std::begin(kClassesA), std::end(kClassesA), &classA);
        addClassTree(TreeKind::KpiClassB, std::begin(kClassesB), std::end(kClassesB), &classB);
        Statement kpi = db_.prepare(QStringLiteral(
            "insert into ExamContent(EC_Name,EC_Memo,EC_IfPub,E_ID,ST_ID,Con_ST_ID) values (?,?,?,?,?,?) returning EC_ID"));
        Statement scale = db_.prepare(QStringLiteral("insert into ContentConsult(EC_ID,CCo_Name,CCo_Exp) values (?,?,?)"));
        // A null typed as qlonglong, written for a tree the KPI is not filed in.
        const QVariant none(QMetaType::fromType<qlonglong>());
        for (const KpiSpec& k : kKpis) {
            const QString name = QString::fromUtf8(k.name);
            const qint64 id = kpi.executeReturningId(
                {name, QString::fromUtf8(k.memo), k.pub ? 1 : 0, adminId_,
                 k.classA ? QVariant(classA.value(QString::fromLatin1(k.classA))) : none,
                 k.classB ? QVariant(classB.value(QString::fromLatin1(k.classB))) : none});
            // Name to EC_ID, read by writeTemplates to link template lines.
            kpiIds_.insert(name, id);
            for (const ScaleLine& line : scaleLines(k.scale)) scale.execute({id, QString::fromUtf8(line.text), line.exp});
        }
    }

    // Writes the template group tree, then each template with its lines; each line points at a KPI
    // by EC_ID and copies its name.
    void writeTemplates() {
        QHash<QString, qint64> groups;
        addClassTree(TreeKind::TemplateGroup, std::begin(kGroups), std::end(kGroups), &groups);
        Statement line = db_.prepare(
            QStringLiteral("insert into ExamModelData(EM_ID,EC_ID,EMD_ExamContent,EMD_Point) values (?,?,?,?)"));
        for (const TemplateSpec& t : templates()) {
            int total = 0;
            for (const TemplateLine& l : t.lines) total += l.weight;
            const qint64 em = db_.insertReturning(
                QStringLiteral("insert into ExamModel(EM_Name,EM_IfPub,EM_Total,EM_NowTotal,EM_Flag,EM_Describe,ST_ID,E_ID,"
                               "EM_CreateTime,EM_CreateMan) values (?,?,?,?,?,?,?,?,?,?)"),
                {QString::fromUtf8(t.name), t.pub ? 1 : 0, 100, total, yesNo(total == 100), QString::fromUtf8(t.describe),
                 groups.value(QString::fromLatin1(t.group)), adminId_, today_.addDays(-60), kAdminName},
                QStringLiteral("EM_ID"));
            for (const TemplateLine& l : t.lines) {
                const QString kpi = QString::fromUtf8(l.kpi);
                // A line naming a KPI absent from kKpis throws, stopping the whole run.
                if (!kpiIds_.contains(kpi)) throw DbError(QStringLiteral("演示模板引用了不存在的指标：%1").arg(kpi));
                line.execute({em, kpiIds_.value(kpi), kpi, l.weight});
            }
        }
    }

    // Writes the two pay levels with one rule per active grade, then the account set, its items
    // and its members.
    void writePay() {
        struct Level {
            const char* name;
            bool ogn;
            int ognLevel;
            // empMods and empBaseCents feed EmpPay, ognMods and ognBaseCents feed OgnPay, indexed
            // by grade position with the best grade first.
            double empMods[5];
            qint64 empBaseCents;
            double ognMods[5];
            qint64 ognBaseCents;
        };
        // Index 0 is the ordinary level and index 1 the manager level; members are assigned by
        // that position.
        const Level levels[] = {
            {"普通员工", false, 0, {1.5, 1.2, 1.0, 0.8, 0.0}, 200000, {1.2, 1.1, 1.0, 0.9, 0.5}, 50000},
            {"管理人员", true, 1, {1.6, 1.3, 1.0, 0.7, 0.0}, 400000, {1.3, 1.15, 1.0, 0.8, 0.5}, 150000},
        };
        Statement emp = db_.prepare(QStringLiteral("insert into EmpPay(PL_ID,CMD_ID,EP_Mod,EP_Num) values (?,?,?,?)"));
        Statement ogn = db_.prepare(QStringLiteral("insert into OgnPay(PL_ID,CMD_ID,OP_Mod,OP_Num) values (?,?,?,?)"));
        std::vector<qint64> levelIds;
        for (const Level& l : levels) {
            const qint64 pl = db_.insertReturning(
                QStringLiteral("insert into PayLevel(PL_Name,PL_IsOgn,PL_OgnLevel) values (?,?,?)"),
                {QString::fromUtf8(l.name), yesNo(l.ogn), l.ognLevel}, QStringLiteral("PL_ID"));
            levelIds.push_back(pl);
            // One rule per grade of the active grade template, as a new pay level gets.
            for (std::size_t g = 0; g < activeGrades_.size(); ++g) {
                const qint64 cmd = activeGrades_[g].id(QStringLiteral("CMD_ID"));
                // Grades past the fifth reuse the last mod; with the five grades written above,
                // each grade gets its own.
                const std::size_t k = std::min<std::size_t>(g, 4);
                // Amounts are held as integer cents and converted with Money::fromCents.
                emp.execute({pl, cmd, l.empMods[k], QVariant::fromValue(Money::fromCents(l.empBaseCents))});
                ogn.execute({pl, cmd, l.ognMods[k], QVariant::fromValue(Money::fromCents(l.ognBaseCents))});
            }
        }

        const qint64 eat = db_.insertReturning(QStringLiteral("insert into ExamAccTem(EAT_Name) values (?)"),
                                               {QStringLiteral("月度绩效工资帐套")}, QStringLiteral("EAT_ID"));
        // The four system items first, in this order, as a new account set gets them.
        Statement system = db_.prepare(QStringLiteral("insert into ExamAccItems(EAT_ID,EAI_Type,EAI_Name) values (?,?,?)"));
        system.execute({eat, -1, QStringLiteral("应发合计")});
        system.execute({eat, -2, QStringLiteral("应扣合计")});
        system.execute({eat, -3, QStringLiteral("实发合计")});
        system.execute({eat, 4, QStringLiteral("绩效工资")});
        Statement item = db_.prepare(
            QStringLiteral("insert into ExamAccItems(EAT_ID,EAI_Type,EAI_Name,EAI_Initialize) values (?,?,?,?)"));
        struct ItemSpec {
            const char* name;
            int type;
            qint64 cents;
        };
        // Items with their initial amounts in cents, written after the four system items.
        const ItemSpec items[] = {
            {"基本工资", 1, 500000}, {"岗位津贴", 1, 80000}, {"餐费补贴", 1, 40000},
            {"社保扣款", 2, 65000},  {"个人所得税", 2, 12000}, {"出勤天数", 0, 0},
        };
        for (const ItemSpec& i : items)
            item.execute({eat, i.type, QString::fromUtf8(i.name), QVariant::fromValue(Money::fromCents(i.cents))});

        // Members: everyone on the payroll; the administrator's account and trainees are not.
        Statement member = db_.prepare(QStringLiteral("insert into ExamEmpAccTem(E_ID,EAT_ID,PL_ID) values (?,?,?)"));
        // Heads go on the manager level, everyone else on the ordinary one.
        for (const Member& m : members_) {
            if (m.trainee) continue;
            member.execute({m.eId, eat, m.head ? levelIds[1] : levelIds[0]});
        }
    }

    // Declared after writePay, which works because member function bodies see the whole class.
    struct Member {
        qint64 eId;
        bool head;
        bool trainee;
    };

    Database& db_;
    QDate today_;
    std::mt19937 rng_;
    shipped::TreeRoot root_;
    // Set by writeOrganization and used as the creator of the KPIs and templates.
    qint64 adminId_ = 0;
    Rows activeGrades_;
    QHash<QString, qint64> kpiIds_;
    std::vector<Member> members_;
    QString ordinaryName_, ordinaryUnit_, ordinaryPost_;
};

}  // namespace

// All of DemoWriter's steps run inside one inTransaction call; runCycle runs after it, through its
// own operations.
DemoLogins fill(Database& db) {
    DemoLogins logins;
    inTransaction(db, [&] { logins = DemoWriter(db).run(); });
    // The summary runCycle returns is not kept.
    runCycle(db);
    return logins;
}

}  // namespace zelta::setup::demo
