#pragma once

#include <QStringList>

#include "UiTestSupport.h"
#include "org/OrgFixture.h"
#include "org/StaffListModel.h"
#include "staff/StaffFixture.h"

namespace zelta::test {

// The staff numbers in the order the list shows them.
inline QStringList numbersIn(const org::StaffListModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, org::StaffListModel::Num).data().toString();
    return out;
}

// The staff window tests' organization: 销售部 with its post 销售员 (张三, an admin, and 李四),
// and below it 北区 with its post 北区经理 (王五).
class StaffUiTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        OrgFixture f(db());
        sales = f.unit(f.root(), QStringLiteral("销售部"));
        clerk = f.post(sales, QStringLiteral("销售员"));
        north = f.unit(sales, QStringLiteral("北区"));
        northPost = f.post(north, QStringLiteral("北区经理"));
        zhang = f.employee(sales, clerk, QStringLiteral("张三"), true);
        li = f.employee(sales, clerk, QStringLiteral("李四"));
        wang = f.employee(north, northPost, QStringLiteral("王五"));
    }

    org::TreeNode sales, clerk, north, northPost;
    qint64 zhang = 0, li = 0, wang = 0;
};

}  // namespace zelta::test
