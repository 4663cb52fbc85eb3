#pragma once

namespace zelta::app::action {

// The main window's actions. The number of an action is stored in Functions.F_Actions and
// UserRight.F_Actions, so these values are part of the database and never change.
enum : int {
    OpRight = 0,       // 权限管理
    CInfo = 1,         // 单位信息
    OgnInfo = 2,       // 组织机构/岗位
    EmpInfo = 3,       // 人员信息
    SelfInfo = 4,      // 自定义信息设置
    DDMag = 5,         // 数据字典
    CompanyModel = 6,  // 结果分档模板
    KPIMag = 7,        // 考核指标库构建
    ExamModel = 8,     // 考核模板管理
    ExamFlow = 9,      // 考核流程管理
    TableDes = 10,     // 考核表设计
    Self = 11,         // 自评 / 反馈
    Admin = 12,        // 主评 / 辅导
    Modify = 13,       // 最终修正
    PostClass = 14,    // 工资级别设置
    ExamAccTem = 15,   // 帐套管理
    ExamEmpSet = 16,   // 帐套设置
    ExamPayMag = 17,   // 绩效工资管理
    Q_OgnCompare = 18,
    Q_OgnCount = 19,
    Q_OgnCase = 20,
    Q_EmpCompare = 21,
    Q_EmpCount = 22,
    Q_EmpCase = 23,
    Q_OgnSearch = 24,
    Q_EmpSearch = 25,
    Count = 26,
};

}  // namespace zelta::app::action
