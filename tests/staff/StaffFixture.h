#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "TestDatabase.h"
#include "setup/Invariants.h"
#include "org/EmployeeRecord.h"
#include "org/OrgFixture.h"
#include "org/PathTree.h"

namespace zelta::test {

// A small organization for the staff tests: 总部 (level 1) with a post and a chain of units
// down to level 3, whose post sits at level 4.
struct StaffOrg {
    explicit StaffOrg(OrgFixture& f)
        : hq(f.unit(f.root(), QStringLiteral("总部"))),
          hqPost(f.post(hq, QStringLiteral("总部岗"))),
          l2(f.unit(hq, QStringLiteral("二级部"))),
          l3(f.unit(l2, QStringLiteral("三级部"))),
          l3Post(f.post(l3, QStringLiteral("三级岗"))) {}
    org::TreeNode hq, hqPost, l2, l3, l3Post;
};

inline org::EmployeeRecord person(const QString& num, const QString& name) {
    org::EmployeeRecord r;
    r.num = num;
    r.name = name;
    return r;
}

inline int countOf(db::Database& db, const QString& table, qint64 eId) {
    // table is one of the test's own literals
    return db.scalar(QStringLiteral("select count(*) from %1 where E_ID=?").arg(table), {eId})
        .toInt();
}

// The rules the staff operations keep: the invariants checker finds nothing.
inline void expectSound(db::Database& db) {
    const QStringList faults = setup::invariants::check(db);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace zelta::test
