#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QToolButton;

namespace zelta::app {

// The picture under the child windows: the appraisal cycle drawn as four stages with the ten
// picture buttons that open its windows.
class BackgroundPanel : public QWidget {
    Q_OBJECT

  public:
    enum Button {
        OrgButton,       // "组织机构/岗位"
        StaffButton,     // " 基本信息"
        GradeButton,     // "结果分档构建"
        KpiButton,       // "考核指标构建"
        TemplateButton,  // "考核模板构建"
        FlowButton,      // "启动考核"
        DesignButton,    // "考核表设计"
        SelfButton,      // "自评/反馈"
        AdminButton,     // "主评/辅导"
        AnalysisButton,  // "考核统计分析"
        ButtonCount
    };

    explicit BackgroundPanel(QWidget* parent = nullptr);

    QToolButton* button(Button b) const { return buttons_[b]; }
    QToolButton* buttonByCaption(const QString& caption) const;
    // A line under the picture on what the user's rights let him open; empty hides it.
    void setRightsNote(const QString& text);
    QString rightsNote() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFrame* makeStage(const QString& title, std::initializer_list<Button> buttons);

    std::array<QToolButton*, ButtonCount> buttons_{};
    std::array<QFrame*, 4> stages_{};
    QLabel* rightsNote_ = nullptr;
};

}  // namespace zelta::app
