/*
 * Draws the main window's background: a gradient with two waves, a title, four framed stages
 * holding the ten tool buttons, arrows between the stages and an optional note on the user's
 * rights. The constructor creates all buttons first, in kButtons order, then makeStage moves them
 * into the stage frames by their Button index. paintEvent reads the stages' laid-out geometry to
 * place the arrows, so the arrows follow the layout at any window size.
 */
#include "app/ui/BackgroundPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/Resources.h"

namespace zelta::app {

namespace {

// One picture button: its caption, which goes through tr(), and the resource path of its icon.
struct ButtonSpec {
    const char* caption;
    const char* icon;
};

// Captions as the buttons have always read, the leading blank of " 基本信息" included.
const ButtonSpec kButtons[BackgroundPanel::ButtonCount] = {
    {"组织机构/岗位", ":/icons/org.svg"},     {" 基本信息", ":/icons/staff.svg"},
    {"结果分档构建", ":/icons/grade.svg"},    {"考核指标构建", ":/icons/kpi.svg"},
    {"考核模板构建", ":/icons/template.svg"}, {"启动考核", ":/icons/flow.svg"},
    {"考核表设计", ":/icons/design.svg"},     {"自评/反馈", ":/icons/self.svg"},
    {"主评/辅导", ":/icons/admin.svg"},       {"考核统计分析", ":/icons/analysis.svg"},
};

// Applied to each button separately; the :disabled rule gives buttons that are switched off their
// greyed look.
const char kButtonStyle[] =
    "QToolButton { background: rgba(255,255,255,235); border: 1px solid #9db8d9; border-radius: "
    "6px;"
    " padding: 6px 10px; color: #16365f; font-size: 14px; text-align: left; }"
    "QToolButton:hover { background: #fff7dc; border-color: #e0a526; }"
    "QToolButton:pressed { background: #ffe9a8; }"
    "QToolButton:disabled { background: rgba(240,243,247,200); color: #9aa5b1; border-color: "
    "#cfd8e3; }";

}  // namespace

BackgroundPanel::BackgroundPanel(QWidget* parent) : QWidget(parent) {
    // Called before any icon is loaded from its ":/" resource path below.
    widgets::initResources();
    setObjectName(QStringLiteral("BackgroundPanel"));
    // The panel paints its whole area itself in paintEvent, so Qt's own background fill is turned
    // off.
    setAutoFillBackground(false);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        // buttonByCaption compares against this text as shown, after tr().
        b->setText(tr(kButtons[i].caption));
        b->setIcon(QIcon(QString::fromLatin1(kButtons[i].icon)));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumSize(180, 52);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        // Names run pictureButton0 to pictureButton9 in Button order; the template button, for
        // example, is pictureButton4.
        b->setObjectName(QStringLiteral("pictureButton%1").arg(i));
        // Kept by index so that button() and makeStage can find each button by its Button value.
        buttons_[i] = b;
    }

    auto* title = new QLabel(tr("绩效管理流程"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("QLabel { color: #16365f; font-size: 26px; font-weight: bold; }"));
    auto* subtitle = new QLabel(tr("从组织与人员到考核结果：点击图标打开对应的功能"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("QLabel { color: #3d5a80; font-size: 14px; }"));

    // The four lists together name all ten Button values, each exactly once, so every button ends
    // up in one stage.
    stages_[0] = makeStage(tr("基础信息"), {OrgButton, StaffButton});
    stages_[1] = makeStage(tr("考核资料"), {GradeButton, KpiButton, TemplateButton});
    stages_[2] = makeStage(tr("考核实施"), {FlowButton, DesignButton, SelfButton, AdminButton});
    stages_[3] = makeStage(tr("统计分析"), {AnalysisButton});

    auto* row = new QHBoxLayout;
    row->setSpacing(56);  // room for the arrows between the stages
    row->addStretch(1);
    // AlignTop keeps the stage tops level, which the arrows rely on since each is drawn at a fixed
    // offset below the left stage's top.
    for (QFrame* s : stages_) row->addWidget(s, 0, Qt::AlignTop);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(20);
    layout->addLayout(row);
    layout->addSpacing(16);
    rightsNote_ = new QLabel(this);
    rightsNote_->setObjectName(QStringLiteral("rightsNote"));
    rightsNote_->setAlignment(Qt::AlignCenter);
    rightsNote_->setWordWrap(true);
    rightsNote_->setStyleSheet(QStringLiteral(
        "QLabel { color: #16365f; background: rgba(255,255,255,190); border: 1px solid #9fb7d6; "
        "border-radius: 6px; padding: 8px 16px; font-size: 14px; }"));
    // Stays hidden until setRightsNote receives non-empty text.
    rightsNote_->hide();
    // A fixed width lets the wrapped text take the height it needs.
    rightsNote_->setFixedWidth(760);
    auto* noteRow = new QHBoxLayout;
    noteRow->addStretch(1);
    noteRow->addWidget(rightsNote_);
    noteRow->addStretch(1);
    layout->addLayout(noteRow);
    layout->addStretch(1);
}

void BackgroundPanel::setRightsNote(const QString& text) {
    rightsNote_->setText(text);
    // An empty string both clears and hides the note, so the layout shows no empty box.
    rightsNote_->setVisible(!text.isEmpty());
}

QString BackgroundPanel::rightsNote() const {
    return rightsNote_->text();
}

// Builds one stage frame with a heading over the given buttons; adding a button to the frame's
// layout reparents it into the frame.
QFrame* BackgroundPanel::makeStage(const QString& title, std::initializer_list<Button> buttons) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("stage"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#stage { background: rgba(255,255,255,120); border: 1px solid "
                       "#b9cde6; border-radius: 10px; }"));
    auto* heading = new QLabel(title, frame);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #2f6db5; border-radius: 6px; padding: "
                       "5px 8px; font-size: 15px;"
                       " font-weight: bold; }"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(12, 12, 12, 14);
    v->setSpacing(10);
    v->addWidget(heading);
    // The buttons must already exist in buttons_, which holds because the constructor creates all
    // of them before building any stage.
    for (Button b : buttons) v->addWidget(buttons_[b]);
    return frame;
}

// Linear search over the ten buttons for an exact match on the shown text, so " 基本信息" needs its
// leading blank; returns null when none matches.
QToolButton* BackgroundPanel::buttonByCaption(const QString& caption) const {
    for (QToolButton* b : buttons_)
        if (b->text() == caption) return b;
    return nullptr;
}

void BackgroundPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient spans the current height, so a resized panel stretches it rather than repeating
    // it.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0xe9, 0xf1, 0xfb));
    sky.setColorAt(1.0, QColor(0xc9, 0xdc, 0xf2));
    p.fillRect(rect(), sky);

    // Soft waves along the bottom.
    QPainterPath wave;
    const qreal h = height(), w = width();
    // Wave points are fractions of the panel's size: at 1000×800 the first wave starts at y 624 on
    // the left and ends at y 608 on the right edge.
    wave.moveTo(0, h * 0.78);
    wave.cubicTo(w * 0.3, h * 0.70, w * 0.6, h * 0.90, w, h * 0.76);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    p.fillPath(wave, QColor(255, 255, 255, 90));
    QPainterPath wave2;
    // The second wave sits lower and is a faint blue laid over the white one.
    wave2.moveTo(0, h * 0.88);
    wave2.cubicTo(w * 0.35, h * 0.80, w * 0.65, h * 0.98, w, h * 0.86);
    wave2.lineTo(w, h);
    wave2.lineTo(0, h);
    wave2.closeSubpath();
    p.fillPath(wave2, QColor(47, 109, 181, 40));

    // Arrows from each stage to the next, at the height of the stage headings.
    p.setPen(QPen(QColor(0xe0, 0xa5, 0x26), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0xe0, 0xa5, 0x26));
    for (int i = 0; i + 1 < static_cast<int>(stages_.size()); ++i) {
        const QRect a = stages_[i]->geometry();
        const QRect b = stages_[i + 1]->geometry();
        // 30 px below the left stage's top is the height of its heading.
        const int y = a.top() + 30;
        // QRect::right() is left + width - 1, so with the 56 px spacing the gap between the stages
        // is 57 px and the arrow spans 57 - 18 = 39 px.
        const QPointF from(a.right() + 8, y), to(b.left() - 10, y);
        // When the stages are too close, as in a narrow window, no arrow is drawn rather than a
        // stub or one pointing backwards.
        if (to.x() - from.x() < 12) continue;
        // The shaft stops 8 px short of the tip so its round cap stays inside the arrow head.
        p.drawLine(from, to - QPointF(8, 0));
        QPolygonF head;
        // The head is a triangle 12 px long and 14 px wide whose point is `to`.
        head << to << to + QPointF(-12, -7) << to + QPointF(-12, 7);
        p.drawPolygon(head);
    }
}

}  // namespace zelta::app
