/*
 * Generates a large synthetic organization in two steps. planOrganization computes units, posts
 * and employees in memory from the parameters and a seeded Mersenne Twister; generateOrganization
 * then writes that plan into SysTree, Organize, Post and Employee inside one transaction. Plan
 * entries refer to one another by vector index (a unit's parent, a post's unit, an employee's
 * post). The writer turns those indexes into database ids and tree paths in plan order, so parents
 * must come before children. Each employee's placement and login go through org::AccountWriter.
 * Join dates are drawn against today's date, so the same seed repeats everything else exactly.
 */
#include "setup/OrgGenerator.h"

#include <QStringList>
#include <algorithm>
#include <random>

#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "org/PathTree.h"
#include "org/StaffAccounts.h"

namespace zelta::setup {

using namespace zelta::db;

namespace {

const char* const kRegions[] = {"华北", "华东", "华南", "华中", "西南", "西北", "东北", "港澳", "海外"};
const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "武汉", "成都", "重庆",
                               "西安", "天津", "苏州", "长沙", "郑州", "青岛", "厦门", "沈阳", "昆明"};
const char* const kDepartments[] = {"市场部", "销售部", "客服部", "技术部", "财务部", "综合部", "质量部", "采购部"};
const char* const kPostNames[] = {"主管", "专员", "工程师", "助理", "业务员"};

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
                                 "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋",
                                 "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾", "萧", "田", "董", "潘"};
const char* const kMaleGiven[] = {"伟", "强", "磊", "军", "洋", "勇", "杰", "涛", "斌", "超", "明", "刚",
                                  "志强", "建华", "海峰", "晓东", "国栋", "子豪", "宇航", "俊杰", "浩然", "文博"};
const char* const kFemaleGiven[] = {"芳", "娜", "敏", "静", "丽", "艳", "娟", "霞", "婷", "雪", "琳", "颖",
                                    "秀英", "桂英", "晓燕", "丽华", "思雨", "欣怡", "梦琪", "雅婷", "佳慧", "诗涵"};
const char* const kEduLevels[] = {"博士研究生", "硕士研究生", "大学本科", "大学本科", "大学本科", "大学专科", "中专"};

template <std::size_t N>
QString pick(const char* const (&list)[N], std::mt19937& rng) {
    // Every pick advances the shared generator, so the order of calls fixes the outcome for a
    // given seed.
    return QString::fromUtf8(list[rng() % N]);
}

template <std::size_t N>
QString cycle(const char* const (&list)[N], int i) {
    // Picks by position and wraps round: with the nine regions, index 10 gives the second one.
    return QString::fromUtf8(list[i % N]);
}

QString unitName(int level, int indexInLevel) {
    // A round number is appended from index 9 on (9 gives 2, 18 gives 3) so that region names stay
    // distinct once the list wraps. Cities and departments repeat unchanged.
    const QString round = indexInLevel >= 9 ? QString::number(indexInLevel / 9 + 1) : QString();
    switch (level) {
        case 1: return cycle(kRegions, indexInLevel) + QStringLiteral("事业部") + round;
        case 2: return cycle(kCities, indexInLevel) + QStringLiteral("分公司");
        case 3: return cycle(kDepartments, indexInLevel);
        // Levels 4 and deeper get 1-based numbered group names.
        default: return QStringLiteral("第%1项目组").arg(indexInLevel + 1);
    }
}

// How many units each level gets: at least one per level, the rest spread with a fan-out of
// three so that deeper levels are wider, as real organizations are.
std::vector<int> unitsPerLevel(int units, int levels) {
    std::vector<int> counts(levels, 1);
    // rest is never negative because planOrganization keeps levels at or below units.
    int rest = units - levels;
    double weightSum = 0, w = 1;
    for (int k = 0; k < levels; ++k, w *= 3) weightSum += w;
    w = 1;
    int given = 0;
    for (int k = 0; k < levels; ++k, w *= 3) {
        // Example with 500 units and 4 levels: rest 496, weights 1, 3, 9, 27 summing to 40. The
        // truncated shares are 12, 37, 111 and 334, so given is 494.
        const int share = static_cast<int>(rest * w / weightSum);
        counts[k] += share;
        given += share;
    }
    // Truncation leftovers go to the deepest level so the counts sum to units exactly: in the
    // example 2 more, giving 13, 38, 112, 337.
    counts[levels - 1] += rest - given;
    return counts;
}

}  // namespace

OrgPlan planOrganization(const OrgGeneratorParams& p) {
    OrgPlan plan;
    std::mt19937 rng(p.seed);
    const int unitCount = std::max(1, p.units);
    // Units are at least one, and levels stay within 1..kMaxUnitLevel and never exceed the unit
    // count, so every level gets at least one unit.
    const int levels = std::clamp(std::min(p.levels, unitCount), 1, org::kMaxUnitLevel);
    const std::vector<int> counts = unitsPerLevel(unitCount, levels);

    plan.units.reserve(unitCount);
    int previousStart = -1, previousCount = 0;
    for (int level = 1; level <= levels; ++level) {
        const int start = static_cast<int>(plan.units.size());
        for (int j = 0; j < counts[level - 1]; ++j) {
            PlannedUnit u;
            u.level = level;
            // Children are dealt round robin over the previous level: with 13 units on level 1,
            // level-2 unit j gets parent index j % 13.
            u.parent = level == 1 ? -1 : previousStart + j % previousCount;
            u.name = unitName(level, j);
            plan.units.push_back(std::move(u));
        }
        previousStart = start;
        previousCount = counts[level - 1];
    }

    const int minPosts = std::max(1, p.minPostsPerUnit);
    const int maxPosts = std::max(minPosts, p.maxPostsPerUnit);
    for (int u = 0; u < static_cast<int>(plan.units.size()); ++u) {
        // Each unit gets between minPosts and maxPosts posts. maxPosts is never below minPosts, so
        // the modulus is at least 1.
        const int n = minPosts + static_cast<int>(rng() % (maxPosts - minPosts + 1));
        for (int i = 0; i < n; ++i) {
            PlannedPost post;
            post.unit = u;
            post.head = i == 0;
            // A unit's first post is its head's post. The others cycle through the post names,
            // offset by the unit index so neighbouring units start on different names.
            post.name = i == 0 ? QStringLiteral("负责人") : cycle(kPostNames, i - 1 + u);
            plan.posts.push_back(std::move(post));
        }
    }

    const int postCount = static_cast<int>(plan.posts.size());
    const QDate today = QDate::currentDate();
    plan.employees.reserve(std::max(0, p.employees));
    for (int i = 0; i < p.employees; ++i) {
        PlannedEmployee e;
        // Prefix plus the 1-based index padded to six digits: the first employee with prefix G
        // gets G000001.
        e.num = p.staffNumberPrefix + QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        const bool male = rng() % 2 == 0;
        e.sex = male ? QStringLiteral("男") : QStringLiteral("女");
        e.name = pick(kSurnames, rng) + (male ? pick(kMaleGiven, rng) : pick(kFemaleGiven, rng));
        e.eduLevel = pick(kEduLevels, rng);
        // Birth years run from 1965 to 2000. Days stop at 28 so every month gives a valid date.
        e.birthday = QDate(1965 + static_cast<int>(rng() % 36), 1 + static_cast<int>(rng() % 12),
                           1 + static_cast<int>(rng() % 28));
        const QDate earliest = e.birthday.addYears(22);
        const qint64 span = std::max<qint64>(1, earliest.daysTo(today));
        // The join date falls between the 22nd birthday and today. span is at least 1, so the
        // modulus never divides by zero; when the 22nd birthday is not before today, the date is
        // the 22nd birthday itself.
        e.comeTime = earliest.addDays(static_cast<qint64>(rng() % span));
        // Round robin over the posts: every post is held before any gets a second holder, so
        // the first holder of each unit's first post is its head.
        e.post = i % postCount;
        // Only the first pass over the posts can mark heads, so later holders of a head post get
        // E_Admin false. postCount is at least 1 because every unit has a post.
        e.head = i < postCount && plan.posts[e.post].head;
        plan.employees.push_back(std::move(e));
    }
    return plan;
}

GeneratedOrg generateOrganization(Database& db, const OrgGeneratorParams& params) {
    const OrgPlan plan = planOrganization(params);
    GeneratedOrg out;
    inTransaction(db, [&] {
        out = GeneratedOrg{};
        // When SysTree has no row of ST_IDClass 0, the shipped rows are filled using the
        // configured company name before the root is looked up.
        if (db.scalar(QStringLiteral("select count(*) from SysTree where ST_IDClass=0")).toInt() == 0)
            shipped::fillInitialRows(db, params.companyName);
        const shipped::TreeRoot root = shipped::treeRoot(db, QStringLiteral("SysTree"));
        out.rootId = root.id;
        out.rootPath = root.path;

        // Units with children, known before anything is written, so each flag is written once.
        std::vector<char> hasChildren(plan.units.size(), 0);
        for (const PlannedUnit& u : plan.units)
            if (u.parent >= 0) hasChildren[u.parent] = 1;
        // Every unit has at least one post, so in practice this marks every unit; only posts stay
        // at 0.
        for (const PlannedPost& p : plan.posts) hasChildren[p.unit] = 1;

        // A node's path contains its own id, which is known only after the insert. So each node is
        // inserted carrying its parent's path and then corrected by setPath, which also sets
        // ST_Order to the id.
        Statement node = db.prepare(QStringLiteral(
            "insert into SysTree(ST_Parent,ST_Info,ST_IDClass,ST_NowLevel,ST_UseFlag) values (?,?,?,?,?) returning ST_ID"));
        Statement setPath = db.prepare(QStringLiteral("update SysTree set ST_Path=?, ST_Order=? where ST_ID=?"));
        Statement organize = db.prepare(QStringLiteral("insert into Organize(ST_ID,O_Name,O_Number) values (?,?,?)"));
        Statement postRow = db.prepare(QStringLiteral("insert into Post(ST_ID,P_Name,P_Number) values (?,?,?)"));

        out.units.reserve(plan.units.size());
        for (std::size_t i = 0; i < plan.units.size(); ++i) {
            const PlannedUnit& u = plan.units[i];
            const QString parentPath = u.parent < 0 ? root.path : out.units[u.parent].path;
            const qint64 id = node.executeReturningId(
                {parentPath, u.name, static_cast<int>(org::UnitNode), u.level, hasChildren[i] ? 1 : 0});
            // Under a parent path P, a node with id 57 gets P followed by "57_".
            const QString path = parentPath + QString::number(id) + QLatin1Char('_');
            setPath.execute({path, id, id});
            // Unit numbers are U plus the 1-based index in four digits, e.g. U0001; post numbers
            // below use P and five digits.
            organize.execute({id, u.name, QStringLiteral("U%1").arg(i + 1, 4, 10, QLatin1Char('0'))});
            out.units.push_back({id, u.level, path, u.name});
        }
        if (!plan.units.empty())
            db.exec(QStringLiteral("update SysTree set ST_UseFlag=1 where ST_ID=?"), {root.id});

        std::vector<org::Placement> placements;
        placements.reserve(plan.posts.size());
        out.posts.reserve(plan.posts.size());
        for (std::size_t i = 0; i < plan.posts.size(); ++i) {
            const PlannedPost& p = plan.posts[i];
            const GeneratedUnit& unit = out.units[p.unit];
            // A post sits one level below its unit and is written with flag 0, as it has no
            // children.
            const int level = unit.level + 1;
            const qint64 id = node.executeReturningId({unit.path, p.name, static_cast<int>(org::PostNode), level, 0});
            const QString path = unit.path + QString::number(id) + QLatin1Char('_');
            setPath.execute({path, id, id});
            postRow.execute({id, p.name, QStringLiteral("P%1").arg(i + 1, 5, 10, QLatin1Char('0'))});
            out.posts.push_back({id, unit.id, level, path, p.name});
            // A post's placement is computed once here and reused for every employee who holds
            // that post.
            placements.push_back(org::placementForPost(id, path, level));
        }

        Statement employee = db.prepare(QStringLiteral(
            "insert into Employee(E_Num,E_Name,E_State,E_Admin,E_Dpt,E_Post,E_Sex,E_Birthday,E_ComeTime,E_EduLevel) "
            "values (?,?,0,?,?,?,?,?,?,?) returning E_ID"));
        // Placement, login and rights through the register's own writer.
        org::AccountWriter accounts(db);

        out.employeeIds.reserve(plan.employees.size());
        const QVariant yes = yesNo(true), no = yesNo(false);
        for (const PlannedEmployee& e : plan.employees) {
            const GeneratedPost& post = out.posts[e.post];
            // E_Dpt and E_Post hold the unit and post names as text, besides the placement written
            // through the account writer.
            const QString& dpt = plan.units[plan.posts[e.post].unit].name;
            const qint64 eId = employee.executeReturningId({e.num, e.name, e.head ? yes : no, dpt, post.name,
                                                            e.sex, e.birthday, e.comeTime, e.eduLevel});
            // Each employee gets the placement of the post, then a login, through the account
            // writer.
            accounts.placement(eId, placements[e.post]);
            accounts.login(eId);
            out.employeeIds.push_back(eId);
            if (e.head) out.headIds.push_back(eId);
        }
    });
    return out;
}

}  // namespace zelta::setup
