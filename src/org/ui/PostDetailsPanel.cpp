/*
 * Lays out the post details tab and maps PostDetails to and from its widgets. The constructor
 * builds a read-only name, nine line edits and four memo boxes, each watched so that typing opens
 * an edit. It hands ReadPostDetails and the free SavePostDetails to DetailsPanel as reader and
 * writer. showFields and collect move values between the record and the fields through pointer
 * arrays kept in the order of the Line and Memo enums.
 */
#include "org/ui/PostDetailsPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "widgets/DetailFields.h"

namespace zelta::org {

PostDetailsPanel::PostDetailsPanel(db::Database& db, QWidget* parent)
    : DetailsPanel(db, &ReadPostDetails, &::zelta::org::SavePostDetails,
                   QStringLiteral("PostDetailsPanel"), parent) {
    name_ = widgets::readOnlyName(this);
    for (auto& e : lines_) {
        e = new QLineEdit(this);
        watch(e);
    }
    for (auto& m : memos_) {
        m = widgets::memoBox(this);
        watch(m);
    }

    // Name and the short fields two to a row, then the four memos across the width.
    const QString lineLabels[LineCount] = {tr("岗位编号"), tr("岗位类别"), tr("外语能力"),
                                           tr("年龄要求"), tr("性别要求"), tr("学历要求"),
                                           tr("专业要求"), tr("岗位技能"), tr("岗位经验")};
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("岗位名称"), this), 0, 0);
    grid->addWidget(name_, 0, 1);
    // Field i goes into cell i+1 of a two-per-row flow after the name at cell 0. For example, i 2
    // gives cell 3, so row 1, columns 2 and 3; the last field (i 8, cell 9) lands in row 4,
    // columns 2 and 3.
    for (int i = 0; i < LineCount; ++i) {
        const int cell = i + 1;
        grid->addWidget(new QLabel(lineLabels[i], this), cell / 2, (cell % 2) * 2);
        grid->addWidget(lines_[i], cell / 2, (cell % 2) * 2 + 1);
    }
    const QString memoLabels[MemoCount] = {tr("工作概要"), tr("主要职责"), tr("主要权利"),
                                           tr("管辖范围")};
    // The memos start at row 5, the first row after the line fields end at row 4.
    for (int i = 0; i < MemoCount; ++i) widgets::addMemoRow(grid, 5 + i, memoLabels[i], memos_[i]);
    layOut(grid);
    // The panel starts empty and disabled until showPost. layOut must come first, because
    // clearPanel ends in setEditing, which touches the buttons.
    clearPanel();
}

void PostDetailsPanel::showPost(qint64 stId) {
    showRecord(stId);
}

void PostDetailsPanel::SavePostDetails() {
    saveEdit();
}

void PostDetailsPanel::CancelPostDetails() {
    cancelEdit();
}

void PostDetailsPanel::showFields(const PostDetails& d) {
    name_->setText(d.name);
    // The order must match the Line enum, because lines_[i] was laid out beside lineLabels[i].
    const QString* lineValues[LineCount] = {&d.number,  &d.sort,     &d.reqForLan,
                                            &d.reqAge,  &d.reqSex,   &d.reqEdu,
                                            &d.reqSpec, &d.reqSkill, &d.reqExper};
    for (int i = 0; i < LineCount; ++i) lines_[i]->setText(*lineValues[i]);
    const QString* memoValues[MemoCount] = {&d.general, &d.duty, &d.right, &d.magArea};
    for (int i = 0; i < MemoCount; ++i) memos_[i]->setPlainText(*memoValues[i]);
    widgets::showTextStarts(this);
}

PostDetails PostDetailsPanel::collect() const {
    // Starts from the shown record, so members with no editable field, such as the name and stId,
    // keep their values.
    PostDetails d = shown_ ? *shown_ : PostDetails{};
    QString* lineValues[LineCount] = {&d.number, &d.sort,    &d.reqForLan, &d.reqAge,  &d.reqSex,
                                      &d.reqEdu, &d.reqSpec, &d.reqSkill,  &d.reqExper};
    for (int i = 0; i < LineCount; ++i) *lineValues[i] = lines_[i]->text();
    QString* memoValues[MemoCount] = {&d.general, &d.duty, &d.right, &d.magArea};
    for (int i = 0; i < MemoCount; ++i) *memoValues[i] = memos_[i]->toPlainText();
    return d;
}

}  // namespace zelta::org
