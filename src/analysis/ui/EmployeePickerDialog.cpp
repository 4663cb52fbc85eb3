/*
 * Shows the organization/post tree beside a staff grid, and each change of tree node refills the
 * grid from org::ListStaffOfNode. Each employee's E_ID is stored under Qt::UserRole in the first
 * column. "确 定" or a double-click stores that id and the visible name in picked_ and accepts the
 * dialog. Cancel rejects it and leaves picked_ empty.
 */
#include "analysis/ui/EmployeePickerDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "org/OrgPeople.h"
#include "widgets/PathTreeView.h"

namespace zelta::analysis {

namespace {
// These indices follow the header order given to makeResultGrid below.
enum Column { ColNum, ColName, ColDpt, ColPost };
}

EmployeePickerDialog::EmployeePickerDialog(db::Database& db, const Viewer& viewer, QWidget* parent)
    : QDialog(parent), db_(db) {
    setWindowTitle(tr("人员选择"));
    auto* split = new QSplitter(this);
    split->addWidget(makeOrgTreeBox(db, viewer, true, tr("组织机构/岗位列表"), tree_, split));
    staff_ =
        makeResultGrid({tr("员工编号"), tr("员工姓名"), tr("所在部门"), tr("所在岗位")}, split);
    split->addWidget(staff_);
    split->setStretchFactor(1, 1);
    ok_ = new QPushButton(tr("确 定"), this);
    auto* cancel = new QPushButton(tr("取 消"), this);
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(tree_, &QTreeWidget::currentItemChanged, this, &EmployeePickerDialog::EmpTreeChange);
    connect(staff_, &QTableWidget::cellDoubleClicked, this, &EmployeePickerDialog::OkCmdClick);
    connect(ok_, &QPushButton::clicked, this, &EmployeePickerDialog::OkCmdClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the grid once for whichever node is current when the dialog opens.
    EmpTreeChange();
}

void EmployeePickerDialog::EmpTreeChange() {
    std::vector<QStringList> rows;
    // With no node selected or the root selected, the grid is emptied.
    if (const auto node = tree_->currentNode(); node && !node->isRoot()) {
        for (const db::Row& r : org::ListStaffOfNode(db_, *node))
            rows.push_back({r.text(QStringLiteral("E_Num")), r.text(QStringLiteral("E_Name")),
                            r.text(QStringLiteral("E_Dpt")), r.text(QStringLiteral("E_Post")),
                            QString::number(r.id(QStringLiteral("E_ID")))});
    }
    setGridRows(staff_, rows);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        staff_->item(r, ColNum)->setData(Qt::UserRole, rows[r].value(4).toLongLong());
}

void EmployeePickerDialog::OkCmdClick() {
    const int row = staff_->currentRow();
    // With no current row, the click does nothing and the dialog stays open.
    if (row < 0) return;
    picked_ = PickedEmployee{staff_->item(row, ColNum)->data(Qt::UserRole).toLongLong(),
                             staff_->item(row, ColName)->text()};
    accept();
}

}  // namespace zelta::analysis
