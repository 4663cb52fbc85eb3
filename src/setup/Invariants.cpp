/*
 * Runs every consistency check on a database and returns all violations as one list of messages.
 * The organization tree is checked first, and its in-memory index, including each node's path
 * depth, is reused by the side-row and staff checks. The three classification trees are checked
 * the same way, and their results are discarded. Account sets follow, and then the checks kept in
 * the pay, project, design, evaluation and history files. Each check only appends, so an empty
 * list means no violation was found.
 */
#include "setup/Invariants.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <vector>

#include "org/PathTree.h"
#include "setup/PayInvariants.h"
#include "setup/ProjectInvariants.h"
#include "setup/DesignInvariants.h"
#include "setup/EvaluationInvariants.h"
#include "setup/HistoryInvariants.h"

// The checks read each table once (or once aggregated) and compare in memory, so a database of
// ten thousand employees is checked in a handful of statements.

namespace zelta::setup::invariants {

using namespace zelta::db;

namespace {

// One tree row. parent holds the parent's ST_Path, not its id, so lookups go through byPath. depth
// stays -1 until the node's path has been verified down from the root.
struct Node {
    qint64 id = 0;
    QString parent, info, path;
    int idClass = 0;
    int nowLevel = -1;  // -1: the tree has no ST_NowLevel column
    int depth = -1;     // from the path, when the path is sound
    bool orderSet = false;
    int useFlag = 0;
};

// byId and byPath map keys to indexes in nodes. For duplicate paths, byPath keeps the first node
// in ST_ID order.
struct Tree {
    QString table;
    std::vector<Node> nodes;
    QHash<qint64, int> byId;
    QHash<QString, int> byPath;
    int root = -1;  // index of the one root, -1 when there is not exactly one
};

// Depth is counted in underscores, since each level adds "id_" to the path.
int underscores(const QString& s) { return s.count(QLatin1Char('_')); }

QString nodeLabel(const Tree& t, const Node& n) {
    return QStringLiteral("%1 节点 %2「%3」").arg(t.table).arg(n.id).arg(n.info);
}

// Loads the whole tree in ST_ID order and builds the indexes. It then checks for a single root of
// the right form. Each node is checked for order, use flag, class, path, parent, depth and, in the
// organization tree, level.
Tree checkTree(Database& db, org::TreeKind kind, QStringList& out) {
    Tree t;
    t.table = org::treeTable(kind);
    const bool isOrg = kind == org::TreeKind::Org;
    const QString cols = isOrg ? QStringLiteral("ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_Order,ST_UseFlag,ST_NowLevel")
                               : QStringLiteral("ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_Order,ST_UseFlag");
    // t.table comes from the fixed list of tree tables, never from data.
    QSqlQuery q = db.run(QStringLiteral("select %1 from %2 order by ST_ID").arg(cols, t.table));
    while (q.next()) {
        Node n;
        n.id = q.value(0).toLongLong();
        n.parent = q.value(1).toString();
        n.info = q.value(2).toString();
        n.idClass = q.value(3).toInt();
        n.path = q.value(4).toString();
        // A null or zero ST_Order counts as unset.
        n.orderSet = !q.value(5).isNull() && q.value(5).toLongLong() != 0;
        n.useFlag = q.value(6).toInt();
        // Only the organization tree has ST_NowLevel. A null value becomes -1, which never equals
        // a verified depth.
        if (isOrg) n.nowLevel = q.value(7).isNull() ? -1 : q.value(7).toInt();
        t.nodes.push_back(std::move(n));
    }

    std::vector<int> roots;
    QHash<QString, int> children;
    for (int i = 0; i < static_cast<int>(t.nodes.size()); ++i) {
        const Node& n = t.nodes[i];
        t.byId.insert(n.id, i);
        // Children are counted under the parent path they name, whether or not a node with that
        // path exists.
        if (n.idClass == 0) roots.push_back(i);
        else children[n.parent] += 1;
        // A repeated path is reported against the node seen first, and only that first node stays
        // reachable through byPath.
        const auto seen = t.byPath.constFind(n.path);
        if (seen != t.byPath.cend())
            out << QStringLiteral("%1 与节点 %2 的 ST_Path 相同（%3）")
                       .arg(nodeLabel(t, n))
                       .arg(t.nodes[*seen].id)
                       .arg(n.path);
        else
            t.byPath.insert(n.path, i);
    }

    if (roots.size() != 1) {
        out << QStringLiteral("%1：应有且只有一个根节点（ST_IDClass=0），实有 %2 个").arg(t.table).arg(roots.size());
    } else {
        t.root = roots.front();
        Node& root = t.nodes[t.root];
        // The root path is a prefix without underscores, then _id_. For example, a root with ST_ID
        // 7 and path "T_7_" passes, while "T_8_" or "T_7" does not.
        static const QRegularExpression rootForm(QStringLiteral("^[^_]*_(\\d+)_$"));
        const auto m = rootForm.match(root.path);
        if (!m.hasMatch() || m.captured(1).toLongLong() != root.id)
            out << QStringLiteral("%1：根节点的 ST_Path「%2」应为「前缀_%3_」的形式").arg(nodeLabel(t, root), root.path).arg(root.id);
        else
            root.depth = 0;
        if (isOrg && root.nowLevel != 0)
            out << QStringLiteral("%1：根节点的 ST_NowLevel 应为 0，实为 %2").arg(nodeLabel(t, root)).arg(root.nowLevel);
    }
    // For root path "T_7_" this is 2, so child "T_7_12_" with 3 underscores gets depth 1. It is -1
    // when the tree has no single root.
    const int rootUnderscores = t.root >= 0 ? underscores(t.nodes[t.root].path) : -1;

    for (Node& n : t.nodes) {
        const QString label = nodeLabel(t, n);
        if (!n.orderSet) out << QStringLiteral("%1：ST_Order 未设置").arg(label);
        // The node's own path is the key, because children store their parent's path in ST_Parent.
        const int kids = children.value(n.path);
        // ST_UseFlag must be 1 exactly when the node has children and 0 when it has none.
        if (n.useFlag != (kids > 0 ? 1 : 0)) {
            if (kids > 0)
                out << QStringLiteral("%1：ST_UseFlag 为 %2，但有 %3 个子节点（应为 1）").arg(label).arg(n.useFlag).arg(kids);
            else
                out << QStringLiteral("%1：ST_UseFlag 为 %2，但没有子节点（应为 0）").arg(label).arg(n.useFlag);
        }
        // The root has no parent or path rule beyond those checked above.
        if (n.idClass == 0) continue;

        const bool classOk = isOrg ? (n.idClass == org::UnitNode || n.idClass == org::PostNode) : n.idClass == 1;
        if (!classOk) out << QStringLiteral("%1：ST_IDClass=%2 不是有效的节点类别").arg(label).arg(n.idClass);

        const QString expected = n.parent + QString::number(n.id) + QLatin1Char('_');
        if (n.path != expected) {
            out << QStringLiteral("%1：ST_Path「%2」应为「%3」（ST_Parent + ST_ID + \"_\"）").arg(label, n.path, expected);
            // A node with a wrong path is not checked further, so its depth stays -1 and staff
            // placed on it are skipped.
            continue;
        }
        const auto parent = t.byPath.constFind(n.parent);
        if (parent == t.byPath.cend()) {
            out << QStringLiteral("%1：父节点（ST_Parent=%2）不存在").arg(label, n.parent);
            continue;
        }
        // When the tree has no single root, its nodes are skipped silently, because that fault was
        // reported once above.
        if (rootUnderscores < 0 || !n.path.startsWith(t.nodes[t.root].path)) {
            if (rootUnderscores >= 0) out << QStringLiteral("%1：ST_Path「%2」不在根节点之下").arg(label, n.path);
            continue;
        }
        // The depth relies on the path having passed every check above.
        n.depth = underscores(n.path) - rootUnderscores;
        const Node& p = t.nodes[*parent];
        if (isOrg) {
            if (n.nowLevel != n.depth)
                out << QStringLiteral("%1：ST_NowLevel 为 %2，按路径应为 %3").arg(label).arg(n.nowLevel).arg(n.depth);
            if (n.idClass == org::UnitNode) {
                // A unit must sit at levels 1 to kMaxUnitLevel and not under a post, and a post
                // must sit directly under a unit.
                if (n.depth < 1 || n.depth > org::kMaxUnitLevel)
                    out << QStringLiteral("%1：机构位于第 %2 层（应在第 1 到 %3 层）").arg(label).arg(n.depth).arg(org::kMaxUnitLevel);
                if (p.idClass == org::PostNode) out << QStringLiteral("%1：机构不能位于岗位之下").arg(label);
            } else if (n.idClass == org::PostNode) {
                if (p.idClass != org::UnitNode) out << QStringLiteral("%1：岗位必须直接位于机构之下").arg(label);
            }
        } else if (n.depth < 1 || n.depth > 10) {
            out << QStringLiteral("%1：分类位于第 %2 层（应在第 1 到 10 层）").arg(label).arg(n.depth);
        }
    }
    return t;
}

// One Organize row per unit and one Post row per post, named like the node; no side row
// without its node.
void checkSideRows(Database& db, const Tree& t, QStringList& out) {
    // Pairs each side table with its name column, the node class its rows belong to and the word
    // used in messages.
    struct Side {
        const char* table;
        const char* nameColumn;
        int nodeClass;
        const char* kind;
    };
    const Side sides[] = {{"Organize", "O_Name", org::UnitNode, "机构"}, {"Post", "P_Name", org::PostNode, "岗位"}};
    for (const Side& s : sides) {
        const QString table = QString::fromLatin1(s.table);
        QHash<qint64, QStringList> names;
        QSqlQuery q = db.run(QStringLiteral("select ST_ID,%1 from %2 order by ST_ID").arg(QLatin1String(s.nameColumn), table));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // All names per ST_ID are kept, so duplicate rows can be counted below.
            names[id] << q.value(1).toString();
            const auto node = t.byId.constFind(id);
            // A row whose node is missing, or whose node has a different class, is reported row by
            // row.
            if (node == t.byId.cend() || t.nodes[*node].idClass != s.nodeClass)
                out << QStringLiteral("%1 行 ST_ID=%2「%3」没有对应的%4节点").arg(table).arg(id).arg(q.value(1).toString(),
                                                                                          QString::fromUtf8(s.kind));
        }
        // Each node of the side's class needs exactly one row, and that row's name must equal
        // ST_Info.
        for (const Node& n : t.nodes) {
            if (n.idClass != s.nodeClass) continue;
            const QStringList rows = names.value(n.id);
            const QString label = nodeLabel(t, n);
            if (rows.isEmpty())
                out << QStringLiteral("%1：缺少 %2 行").arg(label, table);
            else if (rows.size() > 1)
                out << QStringLiteral("%1：有 %2 个 %3 行（应为一个）").arg(label).arg(rows.size()).arg(table);
            else if (rows.front() != n.info)
                out << QStringLiteral("%1：%2.%3「%4」与节点名称不同").arg(label, table, QLatin1String(s.nameColumn), rows.front());
        }
    }
}

// placements counts the EmpSys rows seen for the employee, and the final pass uses it to decide
// whether a login and rights are required.
struct Employee {
    qint64 id = 0;
    QString num, name, dpt, post;
    int state = 0;
    int placements = 0;
};

QString employeeLabel(const Employee& e) {
    return QStringLiteral("员工 %1「%2」（E_ID=%3）").arg(e.num, e.name).arg(e.id);
}

void checkStaff(Database& db, const Tree& org, QStringList& out) {
    std::vector<Employee> staff;
    QHash<qint64, int> byId;
    {
        QSqlQuery q = db.run(QStringLiteral("select E_ID,E_Num,E_Name,E_State,E_Dpt,E_Post from Employee order by E_ID"));
        while (q.next()) {
            Employee e;
            e.id = q.value(0).toLongLong();
            e.num = q.value(1).toString();
            e.name = q.value(2).toString();
            e.state = q.value(3).toInt();
            e.dpt = q.value(4).toString();
            e.post = q.value(5).toString();
            byId.insert(e.id, static_cast<int>(staff.size()));
            staff.push_back(std::move(e));
        }
    }
    // Pointers into staff stay valid because staff is not resized after this.
    auto find = [&](qint64 id) -> Employee* {
        const auto i = byId.constFind(id);
        return i == byId.cend() ? nullptr : &staff[*i];
    };

    // Placements
    {
        QSqlQuery q = db.run(QStringLiteral(
            "select E_ID,ES_0,ES_1,ES_2,ES_3,ES_4,ES_5,ES_6,ES_7,ES_8,ES_9,ES_10,ES_Post from EmpSys order by E_ID"));
        while (q.next()) {
            const qint64 eId = q.value(0).toLongLong();
            Employee* e = find(eId);
            if (!e) {
                out << QStringLiteral("EmpSys 行 E_ID=%1 没有对应的员工").arg(eId);
                continue;
            }
            const QString label = employeeLabel(*e);
            // A second placement is reported once. Only the first row of each employee is checked
            // in detail, and later rows are ignored.
            if (++e->placements == 2) out << QStringLiteral("%1：有多个 EmpSys 行（应至多一个）").arg(label);
            if (e->placements > 1) continue;
            // An employee with E_State 1 must have no placement, so the row is not checked
            // further.
            if (e->state == 1) {
                out << QStringLiteral("%1：待岗员工仍有岗位安置（EmpSys）").arg(label);
                continue;
            }
            const qint64 postId = q.value(12).toLongLong();
            const auto p = org.byId.constFind(postId);
            if (p == org.byId.cend() || org.nodes[*p].idClass != org::PostNode) {
                out << QStringLiteral("%1：ES_Post=%2 不是岗位节点").arg(label).arg(postId);
                continue;
            }
            const Node& post = org.nodes[*p];
            // A post whose depth was not verified was already reported by the tree check.
            if (post.depth < 0) continue;  // the node's own fault is reported with the tree
            QStringList wrong;
            // Column k+1 is ES_k. For a post at depth 3, ES_0 to ES_2 must equal path components 0
            // to 2 of the post, and every higher column must be 0.
            for (int k = 0; k <= org::kMaxUnitLevel; ++k) {
                const qint64 have = q.value(1 + k).toLongLong();
                const qint64 want = k < post.depth ? org::PathComponent(post.path, k) : 0;
                if (have != want) wrong << QStringLiteral("ES_%1=%2 应为 %3").arg(k).arg(have).arg(want);
            }
            if (!wrong.isEmpty())
                out << QStringLiteral("%1：安置与岗位 %2「%3」的路径不符：%4")
                           .arg(label)
                           .arg(post.id)
                           .arg(post.info, wrong.join(QStringLiteral("，")));
            // The post's unit is its parent node, found by the parent path. E_Dpt is checked only
            // when that unit exists.
            const auto unit = org.byPath.constFind(post.parent);
            if (unit != org.byPath.cend() && e->dpt != org.nodes[*unit].info)
                out << QStringLiteral("%1：E_Dpt「%2」应为所在机构名称「%3」").arg(label, e->dpt, org.nodes[*unit].info);
            if (e->post != post.info)
                out << QStringLiteral("%1：E_Post「%2」应为岗位名称「%3」").arg(label, e->post, post.info);
        }
    }

    // Logins
    QHash<qint64, int> logins;
    {
        QSqlQuery q = db.run(QStringLiteral("select E_ID,U_Name,UR_DBRight from UserTable order by E_ID"));
        while (q.next()) {
            const qint64 eId = q.value(0).toLongLong();
            Employee* e = find(eId);
            if (!e) {
                out << QStringLiteral("UserTable 行 E_ID=%1（%2）没有对应的员工").arg(eId).arg(q.value(1).toString());
                continue;
            }
            const QString label = employeeLabel(*e);
            // Only each employee's first login row is checked; the count is reported in the final
            // pass.
            if (++logins[eId] > 1) continue;  // counted and reported below
            if (e->state == 1) {
                out << QStringLiteral("%1：待岗员工仍有登录（UserTable）").arg(label);
                continue;
            }
            if (q.value(1).toString() != e->num)
                out << QStringLiteral("%1：登录名 U_Name「%2」应等于员工编号").arg(label, q.value(1).toString());
            const int scope = q.value(2).toInt();
            // A null scope becomes 0 through toInt, so the isNull test only makes the intent
            // explicit; any value outside 1 to 3 is reported.
            if (q.value(2).isNull() || scope < 1 || scope > 3)
                out << QStringLiteral("%1：数据范围 UR_DBRight=%2 无效（应为 1、2 或 3）").arg(label, q.value(2).toString());
        }
    }

    // Rights: one row per action of the catalogue, nothing else.
    const int actions = db.scalar(QStringLiteral("select count(distinct F_Actions) from Functions")).toInt();
    QSet<qint64> hasRights;
    {
        // Per employee: n is the number of rows, d the number of different actions, and stray the
        // number of rows whose action is not in the catalogue. For example, with 40 catalogue
        // actions, 41 rows including one unknown action give n 41, d 41 and stray 1, which is
        // reported.
        QSqlQuery q = db.run(QStringLiteral(
            "select r.E_ID, count(*) as n, count(distinct r.F_Actions) as d, "
            "sum(case when f.F_Actions is null then 1 else 0 end) as stray "
            "from UserRight r left join (select distinct F_Actions from Functions) f on f.F_Actions = r.F_Actions "
            "group by r.E_ID order by r.E_ID"));
        while (q.next()) {
            const qint64 eId = q.value(0).toLongLong();
            const int n = q.value(1).toInt(), distinct = q.value(2).toInt(), stray = q.value(3).toInt();
            Employee* e = find(eId);
            if (!e) {
                out << QStringLiteral("UserRight 有 E_ID=%1 的 %2 行，但没有该员工").arg(eId).arg(n);
                continue;
            }
            const QString label = employeeLabel(*e);
            if (e->state == 1) {
                out << QStringLiteral("%1：待岗员工仍有权限行（UserRight）").arg(label);
                continue;
            }
            // hasRights is filled only for employees not in state 1, so the final pass asks rights
            // only of those.
            hasRights.insert(eId);
            if (n != actions || distinct != actions || stray != 0)
                out << QStringLiteral("%1：权限行应为每个功能一行（%2 行），实有 %3 行，其中不同功能 %4 个、目录外 %5 行")
                           .arg(label)
                           .arg(actions)
                           .arg(n)
                           .arg(distinct)
                           .arg(stray);
        }
    }

    // The final pass reports duplicate logins for every employee not in state 1. Only employees
    // with a placement also need a login and rights rows.
    for (const Employee& e : staff) {
        if (e.state == 1) continue;  // reported above, row by row
        const QString label = employeeLabel(e);
        const int n = logins.value(e.id);
        if (n > 1) out << QStringLiteral("%1：有 %2 个登录行（UserTable，应为一个）").arg(label).arg(n);
        if (e.placements == 0) continue;
        if (n == 0) out << QStringLiteral("%1：在岗员工缺少登录（UserTable）").arg(label);
        // With an empty catalogue no rights rows are required.
        if (!hasRights.contains(e.id) && actions > 0)
            out << QStringLiteral("%1：在岗员工缺少权限行（UserRight，应为 %2 行）").arg(label).arg(actions);
    }

    // Account-set membership: active employees only, at most one each.
    {
        // Rows are grouped per employee, so each employee yields at most one line here.
        QSqlQuery q = db.run(QStringLiteral("select E_ID, count(*) as n from ExamEmpAccTem group by E_ID order by E_ID"));
        while (q.next()) {
            const qint64 eId = q.value(0).toLongLong();
            const int n = q.value(1).toInt();
            Employee* e = find(eId);
            if (!e) {
                out << QStringLiteral("ExamEmpAccTem 有 E_ID=%1 的行，但没有该员工").arg(eId);
                continue;
            }
            if (e->state == 1)
                out << QStringLiteral("%1：待岗员工仍在帐套中（ExamEmpAccTem）").arg(employeeLabel(*e));
            else if (n > 1)
                out << QStringLiteral("%1：在 %2 个帐套成员行中（ExamEmpAccTem，应至多一个）").arg(employeeLabel(*e)).arg(n);
        }
    }
}

// Each account set must hold exactly one item of each of the four types. Because of the left join,
// a set with no items still yields one row with all counts 0, and gets four lines.
void checkAccountSets(Database& db, QStringList& out) {
    struct Item {
        int type;
        const char* name;
    };
    const Item items[] = {{-1, "应发合计"}, {-2, "应扣合计"}, {-3, "实发合计"}, {4, "绩效工资"}};
    QSqlQuery q = db.run(QStringLiteral(
        "select t.EAT_ID, t.EAT_Name, "
        "sum(case when i.EAI_Type=-1 then 1 else 0 end) as t1, "
        "sum(case when i.EAI_Type=-2 then 1 else 0 end) as t2, "
        "sum(case when i.EAI_Type=-3 then 1 else 0 end) as t3, "
        "sum(case when i.EAI_Type=4 then 1 else 0 end) as t4 "
        "from ExamAccTem t left join ExamAccItems i on i.EAT_ID = t.EAT_ID "
        "group by t.EAT_ID, t.EAT_Name order by t.EAT_ID"));
    while (q.next()) {
        // Index k walks the items array and the count columns t1 to t4 in the same order.
        for (int k = 0; k < 4; ++k) {
            const int n = q.value(2 + k).toInt();
            if (n != 1)
                out << QStringLiteral("帐套 %1「%2」：「%3」项（类型 %4）应有一个，实有 %5 个")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toString(), QString::fromUtf8(items[k].name))
                           .arg(items[k].type)
                           .arg(n);
        }
    }
}

}  // namespace

// The organization tree must be checked first, because checkSideRows and checkStaff rely on its
// indexes and verified depths.
QStringList check(Database& db) {
    QStringList out;
    const Tree org = checkTree(db, org::TreeKind::Org, out);
    checkTree(db, org::TreeKind::KpiClassA, out);
    checkTree(db, org::TreeKind::KpiClassB, out);
    checkTree(db, org::TreeKind::TemplateGroup, out);
    checkSideRows(db, org, out);
    checkStaff(db, org, out);
    checkAccountSets(db, out);
    checkPaySetup(db, out);
    checkProjects(db, out);
    checkTableDesign(db, out);
    checkEvaluation(db, out);
    checkScoreHistory(db, out);
    // Each later subsystem keeps its own checks in its own file and adds one call here.
    return out;
}

}  // namespace zelta::setup::invariants
