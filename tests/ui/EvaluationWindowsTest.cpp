// The self evaluation, main evaluation, performance note and final correction windows,
// driven offscreen with scripted answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "app/ActionIndex.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/MainEvaluation.h"
#include "appraisal/PerformanceNotes.h"
#include "appraisal/SelfEvaluation.h"
#include "appraisal/ui/EvaluationItemModel.h"
#include "appraisal/ui/EvaluationWindows.h"
#include "appraisal/ui/TfrmAdmin.h"
#include "appraisal/ui/TfrmModify.h"
#include "appraisal/ui/TfrmSelf.h"
#include "evaluation/EvaluationFixture.h"
#include "widgets/TfrmPerNote.h"
#include "widgets/TfrmShowMemo.h"
#include "widgets/TfrmShowPerInfo.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// Builds one project with three people and one employee object whose single table holds three
// items worth 30, 30 and 40. The person ids double as login identities: `self` fills the table in,
// `main` audits it and `corrector` makes the final correction. Item a alone carries an extra text
// argument. Unlike the typing fixture, no scores are stored at the start, so each test writes its
// own.
class EvaluationWindows : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        project = ev::addProject(db(), QStringLiteral("2026年度考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        corrector = ev::addPerson(db(), QStringLiteral("王五"));
        eo = ev::addEmployeeObject(db(), project, self, 100, corrector);
        et = ev::addTable(db(), eo, QStringLiteral("季度考核表"), 100, 100, self, main);
        a = ev::addItem(db(), et, QStringLiteral("销售额完成率"), 30,
                        {QStringLiteral("完成 100% 得满分")});
        b = ev::addItem(db(), et, QStringLiteral("回款率"), 30);
        c = ev::addItem(db(), et, QStringLiteral("客户满意度"), 40);
    }

    double value(const QString& sql, qint64 id) { return db().scalar(sql, {id}).toDouble(); }

    // Types a score into the evaluator's own column, as the grid's editor commits it.
    static bool score(EvaluationWindow& w, int row, const QString& text) {
        // Goes straight through the model's setData with EditRole instead of the grid's editor, so
        // no key events or focus are involved. The bool returned is the model's verdict: true when
        // the score is taken, false when it is refused, as the 120 case below shows.
        return w.model()->setData(w.model()->index(row, EvaluationItemModel::ColOwnScore), text,
                                  Qt::EditRole);
    }

    // All ids stay 0 until SetUp fills them from the rows it inserts.
    qint64 project = 0, self = 0, main = 0, corrector = 0, eo = 0, et = 0, a = 0, b = 0, c = 0;
};

// Covers the self window's whole life: choosing a table, scoring, one refused score, submitting,
// and then reopening after an audit made on another path.
TEST_F(EvaluationWindows, SelfWindowScoresSubmitsAndFreezesOnceAudited) {
    TfrmSelf w(db(), self);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("2026年度考核(2026-01-01到2026-12-31)自评／反馈"));
    ASSERT_EQ(w.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(w.tree()->topLevelItem(0)->text(0), QStringLiteral("需要您自评的表"));
    EXPECT_EQ(w.tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("员工考核表"));
    // With no table chosen there is nothing to submit, so the button starts disabled.
    EXPECT_FALSE(w.submitButton()->isEnabled());
    ASSERT_TRUE(w.selectTable(et));
    EXPECT_EQ(w.headerField(QStringLiteral("考核表名称"))->text(), QStringLiteral("季度考核表"));
    EXPECT_EQ(w.headerField(QStringLiteral("该表主评人"))->text(), QStringLiteral("李四"));
    EXPECT_EQ(w.model()
                  ->headerData(EvaluationItemModel::ColOwnScore, Qt::Horizontal, Qt::DisplayRole)
                  .toString(),
              QStringLiteral("自评打分"));
    // Once a table is open, submitting is allowed, but saving stays off until something actually
    // changes.
    EXPECT_TRUE(w.submitButton()->isEnabled());
    EXPECT_FALSE(w.saveButton()->isEnabled());

    EXPECT_TRUE(score(w, 0, QStringLiteral("85")));
    EXPECT_TRUE(score(w, 1, QStringLiteral("90")));
    EXPECT_TRUE(score(w, 2, QStringLiteral("77")));
    // The own sum weighs each score by its item's worth: 85×30/100 + 90×30/100 + 77×40/100 = 25.5
    // + 27 + 30.8 = 83.3.
    EXPECT_EQ(w.ownSumLabel()->text(), QStringLiteral("83.3"));
    EXPECT_TRUE(w.saveButton()->isEnabled());

    // A score beyond the full score is refused as typed and the cell keeps its value.
    EXPECT_FALSE(score(w, 2, QStringLiteral("120")));
    // The refusal message appears only after the model's commit has returned, so pending events
    // are pumped before the prompter is checked.
    QApplication::processEvents();  // said once the grid's commit is over
    EXPECT_TRUE(prompter.saw(QStringLiteral("评分必须在 0 到 100 之间！")));
    EXPECT_EQ(w.model()->index(2, EvaluationItemModel::ColOwnScore).data().toString(),
              QStringLiteral("77"));

    w.ownMemo()->setPlainText(QStringLiteral("全年目标达成"));
    // The answer is queued before the click because the confirmation is asked inside ComitCmdClick
    // itself.
    prompter.answerYes();  // 确定提交本次自评吗?
    w.ComitCmdClick();
    EXPECT_TRUE(prompter.saw(QStringLiteral("确定提交本次自评吗?")));
    // A near-compare is used because 83.3 read back from the database need not equal the literal
    // bit for bit.
    EXPECT_NEAR(value(QStringLiteral("select ET_SelfSum from ExamTable where ET_ID=?"), et), 83.3,
                1e-9);
    // Item a is stored as its worth times the score over 100: 30 × 85/100 = 25.5.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ED_SelfPoint from ExamData where ED_ID=?"), a),
                     25.5);
    EXPECT_TRUE(w.selfFlagBox()->isChecked());
    EXPECT_EQ(w.headerField(QStringLiteral("自评得分"))->text(), QStringLiteral("83.3"));
    EXPECT_FALSE(w.saveButton()->isEnabled());

    // The main evaluator audits elsewhere; reopened, the table is frozen for the self side.
    db().exec(QStringLiteral(
                  "update ExamData set ED_AdminRight=80, ED_AdminPoint=ED_Point*0.8 where ET_ID=?"),
              {et});
    ASSERT_TRUE(AuditTable(db(), et, main, false));
    // Cancelling reloads the table, and that reload is how the window comes to show the audit: the
    // admin flag is ticked, submit is disabled and the own-score column is read-only.
    w.CancelCmdClick();
    EXPECT_TRUE(w.adminFlagBox()->isChecked());
    EXPECT_FALSE(w.submitButton()->isEnabled());
    EXPECT_FALSE(w.model()->flags(w.model()->index(0, EvaluationItemModel::ColOwnScore)) &
                 Qt::ItemIsEditable);
    // Every scripted answer must have been used by a question; a leftover means some expected
    // dialog never came.
    EXPECT_EQ(prompter.unanswered(), 0);
}

// The person added here has no tables, so the constructor itself reports that and the tree stays
// empty.
TEST_F(EvaluationWindows, SelfWindowWithoutTablesSaysSo) {
    const qint64 nobody = ev::addPerson(db(), QStringLiteral("路人"));
    TfrmSelf w(db(), nobody);
    EXPECT_TRUE(prompter.saw(QStringLiteral("当前不在考核期,或没有需要您自评的表!")));
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
}

// Covers the main window: scoring, correcting, auditing, and two reverse-audit attempts, the first
// declined and the second accepted.
TEST_F(EvaluationWindows, MainWindowScoresCorrectsAuditsAndReverses) {
    TfrmAdmin w(db(), main);
    EXPECT_FALSE(w.auditButton()->isEnabled());
    EXPECT_FALSE(w.reverseAuditButton()->isEnabled());
    ASSERT_TRUE(w.selectTable(et));
    EXPECT_EQ(w.headerField(QStringLiteral("该表自评人"))->text(), QStringLiteral("张三"));
    EXPECT_TRUE(w.auditButton()->isEnabled());
    EXPECT_FALSE(w.reverseAuditButton()->isEnabled());
    // Before the audit the correction field can still be edited.
    EXPECT_FALSE(w.modifyEdit()->isReadOnly());

    // Every item scored 80 gives 30×0.8 + 30×0.8 + 40×0.8 = 80 before the correction is added.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(score(w, row, QStringLiteral("80")));
    w.modifyEdit()->setText(QStringLiteral("2"));
    // QLineEdit::setText does not emit textEdited, because only user edits do. The signal is
    // emitted by hand so the window registers the change.
    emit w.modifyEdit()->textEdited(QStringLiteral("2"));
    w.modifyMemo()->setPlainText(QStringLiteral("额外完成专项任务"));
    w.ownMemo()->setPlainText(QStringLiteral("继续保持"));
    prompter.answerYes();  // the audit question
    w.CheckCmdClick();
    EXPECT_TRUE(
        prompter.saw(QStringLiteral("确定审核本次主评吗?(审核后将不能做\"评分\"和\"修正\"操作)")));
    // The table sum is the 80 from the scores plus the correction of 2, which gives 82; the
    // object's main sum carries the same value.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ET_Sum from ExamTable where ET_ID=?"), et), 82);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_AdminSum from ExamObject where EO_ID=?"), eo),
                     82);
    EXPECT_TRUE(w.adminFlagBox()->isChecked());
    EXPECT_FALSE(w.auditButton()->isEnabled());
    EXPECT_TRUE(w.reverseAuditButton()->isEnabled());
    // After the audit the correction number and its memo are locked.
    EXPECT_FALSE(w.modifyEdit()->isEnabled());
    EXPECT_TRUE(w.modifyMemo()->isReadOnly());
    EXPECT_EQ(w.headerField(QStringLiteral("该表最终考核得分"))->text(), QStringLiteral("82"));

    // Answering No leaves the audit in place, so the flag stays checked.
    prompter.answerNo();
    w.NoCheckCmdClick();
    EXPECT_TRUE(w.adminFlagBox()->isChecked());
    prompter.answerYes();
    w.NoCheckCmdClick();
    EXPECT_TRUE(prompter.saw(QStringLiteral("反审核后,该表的最终分数将被清空!确实要反审核吗?")));
    EXPECT_FALSE(w.adminFlagBox()->isChecked());
    // Accepting the reverse audit clears the object's end flag back to 0.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_EndFlag from ExamObject where EO_ID=?"), eo),
                     0);
    // The correction number is reset to 0, while its explanation text survives the reverse audit.
    EXPECT_EQ(w.modifyEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.modifyMemo()->toPlainText(), QStringLiteral("额外完成专项任务"));
    EXPECT_EQ(prompter.unanswered(), 0);
}

// A window holds the table while another user, on a connection of his own, audits it. The
// save refuses the frozen scores and says so; the window shows the audited table and keeps
// the texts typed into it, and the next save writes them. Both windows.
TEST_F(EvaluationWindows, AWindowHoldingATableAuditedElsewhereIsToldAndKeepsItsTexts) {
    // Every item gets a stored main score of 70, so both cases start from the same data.
    for (qint64 ed : {a, b, c})
        db().exec(
            QStringLiteral(
                "update ExamData set ED_AdminRight=70, ED_AdminPoint=ED_Point*0.7 where ED_ID=?"),
            {ed});
    // Each case names the table column that holds the window's own text and the item column that
    // holds its score.
    const struct {
        const char* name;
        bool self;
        const char* column;  // the window's own text
        const char* scoreColumn;
    } cases[] = {{"self evaluator", true, "ET_SelfIdea", "ED_SelfRight"},
                 {"main evaluator", false, "ET_AdminIdea", "ED_AdminRight"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Held through the base class, so both windows are driven through the same interface.
        std::unique_ptr<EvaluationWindow> w;
        if (k.self)
            w = std::make_unique<TfrmSelf>(db(), self);
        else
            w = std::make_unique<TfrmAdmin>(db(), main);
        ASSERT_TRUE(w->selectTable(et));
        {
            // A second connection is opened and dropped inside this block, so the audit is
            // committed before the window tries to save.
            auto other = fixture().reopen();
            ASSERT_TRUE(AuditTable(*other, et, main, false));
        }
        const double before = value(QStringLiteral("select %1 from ExamData where ED_ID=?")
                                        .arg(QLatin1String(k.scoreColumn)),
                                    a);
        // The window still believes the table is open, so it takes the score locally.
        EXPECT_TRUE(score(*w, 0, QStringLiteral("10")));
        const QString text = QStringLiteral("晚到的意见：") + QLatin1String(k.name);
        w->ownMemo()->setPlainText(text);
        // The first save refuses the scores, reloads the audited table and keeps the memo text.
        // The three-line message says exactly that.
        w->SaveCmdClick();
        EXPECT_TRUE(
            prompter.saw(QStringLiteral("该表刚被他人审核，窗口已显示审核后的内容。\n"
                                        "您改动的评分未能保存：表已审核，评分不能再改动。\n"
                                        "您填写的文字仍在窗口中，请再次保存。")));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select %1 from ExamData where ED_ID=?")
                                   .arg(QLatin1String(k.scoreColumn)),
                               a),
                         before);
        EXPECT_TRUE(w->adminFlagBox()->isChecked());
        EXPECT_EQ(w->ownMemo()->toPlainText(), text);
        // Save stays enabled because the text has not been written yet.
        EXPECT_TRUE(w->saveButton()->isEnabled());

        // The second save writes only the text, which an audited table still accepts.
        w->SaveCmdClick();
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from ExamTable where ET_ID=?")
                                  .arg(QLatin1String(k.column)),
                              {et})
                      .toString(),
                  text);
        EXPECT_FALSE(w->saveButton()->isEnabled());
        // The reverse audit puts the table back to unaudited, so the next case starts from the
        // same state.
        ASSERT_TRUE(ReverseAudit(db(), et, main, true));
    }
    EXPECT_EQ(prompter.unanswered(), 0);
}

// A window holds the table while the same side is saved on another connection (the
// evaluator's page in a browser). The window's save is refused as a whole: the other save
// stays, and what was typed here stays in the window, pending, over the table as it now is;
// saved again, it is written. Both windows.
TEST_F(EvaluationWindows, AWindowHoldingATableSavedElsewhereIsRefusedAndKeepsWhatWasTyped) {
    // Runs once for each side, each time against a save made on another connection.
    for (const bool isSelf : {true, false}) {
        SCOPED_TRACE(isSelf ? "self evaluator" : "main evaluator");
        const QString scoreColumn =
            isSelf ? QStringLiteral("ED_SelfRight") : QStringLiteral("ED_AdminRight");
        const auto stored = [&](qint64 ed) {
            return value(QStringLiteral("select %1 from ExamData where ED_ID=?").arg(scoreColumn),
                         ed);
        };
        std::unique_ptr<EvaluationWindow> w;
        if (isSelf)
            w = std::make_unique<TfrmSelf>(db(), self);
        else
            w = std::make_unique<TfrmAdmin>(db(), main);
        ASSERT_TRUE(w->selectTable(et));
        {
            auto other = fixture().reopen();
            // The other connection saves items a and c, and leaves b alone.
            const std::vector<ScoreEdit> scores{{a, 60}, {c, 61}};
            if (isSelf) {
                SelfChanges ch;
                ch.scores = scores;
                ASSERT_TRUE(SaveSelf(*other, et, self, false, ch));
            } else {
                MainChanges ch;
                ch.scores = scores;
                ASSERT_TRUE(SaveMain(*other, et, main, false, ch));
            }
        }
        // Item b is not touched by the other save, so its stored value must survive the refused
        // save below.
        const double before = stored(b);
        // Rows follow the order the items were added, so rows 0, 1 and 2 are items a, b and c.
        EXPECT_TRUE(score(*w, 0, QStringLiteral("95")));
        EXPECT_TRUE(score(*w, 1, QStringLiteral("88")));
        const QString text = QStringLiteral("桌面上填写的文字");
        w->ownMemo()->setPlainText(text);
        w->SaveCmdClick();
        // The refusal covers the whole save: a and c keep the other connection's 60 and 61, and b
        // keeps its old value.
        EXPECT_TRUE(prompter.saw(QStringLiteral("该表已被他人改动，请重新打开该表！")));
        EXPECT_DOUBLE_EQ(stored(a), 60);
        EXPECT_DOUBLE_EQ(stored(c), 61);
        EXPECT_DOUBLE_EQ(stored(b), before);
        const auto shown = [&](int row) {
            return w->model()->index(row, EvaluationItemModel::ColOwnScore).data().toString();
        };
        EXPECT_EQ(shown(0), QStringLiteral("95"));
        EXPECT_EQ(shown(1), QStringLiteral("88"));
        // Row 2 was not typed here, so after the refusal it shows the other save's 61. Rows 0 and
        // 1 keep the pending 95 and 88.
        EXPECT_EQ(shown(2), QStringLiteral("61"));  // the other save, shown now
        EXPECT_EQ(w->ownMemo()->toPlainText(), text);
        EXPECT_TRUE(w->saveButton()->isEnabled());

        // Saved again over the reloaded table, the save succeeds: 95 and 88 replace 60 and b's old
        // value, and c keeps 61.
        w->SaveCmdClick();
        EXPECT_DOUBLE_EQ(stored(a), 95);
        EXPECT_DOUBLE_EQ(stored(b), 88);
        EXPECT_DOUBLE_EQ(stored(c), 61);
        EXPECT_EQ(db().scalar(QStringLiteral("select %1 from ExamTable where ET_ID=?")
                                  .arg(isSelf ? QStringLiteral("ET_SelfIdea")
                                              : QStringLiteral("ET_AdminIdea")),
                              {et})
                      .toString(),
                  text);
        EXPECT_FALSE(w->saveButton()->isEnabled());
    }
    EXPECT_EQ(prompter.unanswered(), 0);
}

// The object is first given stored sums and an end flag of -1. The window then reads that flag as
// finished, as the check on finishedBox shows.
TEST_F(EvaluationWindows, FinalCorrectionWindowSubmitsCorrectionAndVeto) {
    db().exec(QStringLiteral("update ExamObject set EO_AdminSum=79.3, EO_SelfSum=84, EO_Sum=79.3, "
                             "EO_EndFlag=-1 where EO_ID=?"),
              {eo});
    TfrmModify w(db(), corrector);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("2026年度考核(2026-01-01到2026-12-31)最终修正"));
    EXPECT_FALSE(w.submitButton()->isEnabled());
    ASSERT_TRUE(w.selectObject(eo));
    EXPECT_EQ(w.objectName()->text(), QStringLiteral("张三"));
    EXPECT_EQ(w.field(QStringLiteral("最终主评分"))->text(), QStringLiteral("79.3"));
    EXPECT_TRUE(w.finishedBox()->isChecked());
    EXPECT_TRUE(w.submitButton()->isEnabled());
    EXPECT_FALSE(w.saveButton()->isEnabled());

    w.correctionEdit()->setText(QStringLiteral("1.5"));
    emit w.correctionEdit()->textEdited(QStringLiteral("1.5"));
    w.correctionMemo()->setPlainText(QStringLiteral("年度突出贡献"));
    EXPECT_TRUE(w.saveButton()->isEnabled());
    // Saving stores the correction but leaves the final score at 79.3. Only submitting applies it.
    w.SaveCmdClick();  // stored, final score untouched
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_AdminEdit from ExamObject where EO_ID=?"), eo),
                     1.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_Sum from ExamObject where EO_ID=?"), eo),
                     79.3);

    prompter.answerYes();
    w.ComitCmdClick();
    EXPECT_TRUE(prompter.saw(QStringLiteral("是否提交本次修正结果?")));
    // Submitting adds the correction to the main sum: 79.3 + 1.5 = 80.8.
    EXPECT_NEAR(value(QStringLiteral("select EO_Sum from ExamObject where EO_ID=?"), eo), 80.8,
                1e-9);
    EXPECT_EQ(w.field(QStringLiteral("该对象最终考核得分"))->text(), QStringLiteral("80.8"));

    // Ticking the veto and submitting drops the final score to 0 and stores the veto text.
    w.vetoBox()->setChecked(true);
    w.vetoMemo()->setPlainText(QStringLiteral("重大安全事故"));
    prompter.answerYes();
    w.ComitCmdClick();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_Sum from ExamObject where EO_ID=?"), eo), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select EO_OneNoMemo from ExamObject where EO_ID=?"), {eo})
                  .toString(),
              QStringLiteral("重大安全事故"));

    // A bad number is refused before anything is written.
    w.correctionEdit()->setText(QStringLiteral("abc"));
    emit w.correctionEdit()->textEdited(QStringLiteral("abc"));
    // The text abc does not parse as a number, so the save stops at the message and the stored
    // correction stays 1.5.
    w.SaveCmdClick();
    EXPECT_TRUE(prompter.saw(QStringLiteral("最终修正分数必须是数字！")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select EO_AdminEdit from ExamObject where EO_ID=?"), eo),
                     1.5);
    EXPECT_EQ(prompter.unanswered(), 0);
}

TEST_F(EvaluationWindows, FinalCorrectionWindowWithoutObjectsSaysSo) {
    // Here `main` has no objects to correct, so the constructor reports that and the tree stays
    // empty.
    TfrmModify w(db(), main);
    EXPECT_TRUE(prompter.saw(QStringLiteral("当前不在考核期,或没有需要您修正的表!")));
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
}

// Three windows are opened in turn on the same table: the main evaluator writes a note, the self
// evaluator confirms it, and the main evaluator then fails to delete it.
TEST_F(EvaluationWindows, NotesAreWrittenByTheMainEvaluatorAndConfirmedByTheSelfEvaluator) {
    {
        widgets::TfrmPerNote notes(db(), et, main, false, false);
        EXPECT_EQ(notes.windowTitle(), QStringLiteral("绩效信息跟踪"));
        // The add button is checked with isVisibleTo because the window itself is never shown.
        EXPECT_TRUE(notes.addButton()->isVisibleTo(&notes));
        notes.AddNote();
        EXPECT_TRUE(notes.saveButton()->isEnabled());
        EXPECT_FALSE(notes.addButton()->isEnabled());
        // The time is typed straight into the grid cell, and the note text comes from the detail
        // window.
        notes.grid()->item(0, widgets::TfrmPerNote::ColTime)->setText(QStringLiteral("2026-03-05"));
        // The text is written in the detail window, whose "保 存" stores the note.
        test::onModal<widgets::TfrmShowPerInfo>([](widgets::TfrmShowPerInfo* d) {
            EXPECT_FALSE(d->confirmButton()->isVisible());
            EXPECT_FALSE(d->memo()->isReadOnly());
            d->memo()->setPlainText(QStringLiteral("主动加班完成交付"));
            d->SaveCmdClick();
            // Rejecting only closes the dialog: the note saved just before it stays stored.
            d->reject();
        });
        notes.InfoClick();
        ASSERT_EQ(ListPerformanceNotes(db(), et).size(), 1u);
        EXPECT_EQ(ListPerformanceNotes(db(), et)[0].info, QStringLiteral("主动加班完成交付"));
        EXPECT_EQ(ListPerformanceNotes(db(), et)[0].time, QStringLiteral("2026-03-05"));
    }
    {
        widgets::TfrmPerNote notes(db(), et, self, true, false);
        EXPECT_FALSE(notes.addButton()->isVisibleTo(&notes));
        EXPECT_FALSE(notes.grid()->item(0, widgets::TfrmPerNote::ColTime)->flags() &
                     Qt::ItemIsEditable);
        notes.grid()->setCurrentCell(0, widgets::TfrmPerNote::ColInfo);
        // The lambda captures `this` so it can queue an answer on the fixture's prompter.
        test::onModal<widgets::TfrmShowPerInfo>([this](widgets::TfrmShowPerInfo* d) {
            EXPECT_TRUE(d->memo()->isReadOnly());
            EXPECT_FALSE(d->saveButton()->isVisible());
            ASSERT_TRUE(d->confirmButton()->isVisible());
            prompter.answerYes();
            d->ConfirmNote();
            EXPECT_FALSE(d->confirmButton()->isVisible());
            d->reject();
        });
        notes.InfoClick();
        EXPECT_TRUE(prompter.saw(QStringLiteral(
            "您确定要 \"确认\" 这些绩效信息吗? 注意:确认后,您和您的主评者都将无权改动!")));
        // The confirmation is stored on the note itself, so every later window sees it as checked.
        EXPECT_TRUE(ListPerformanceNotes(db(), et)[0].checked);
        // The self evaluator may still write a remark.
        test::onModal<widgets::TfrmShowMemo>([](widgets::TfrmShowMemo* m) {
            EXPECT_FALSE(m->memo()->isReadOnly());
            m->reject();
        });
        notes.MemoClick();
    }
    {
        // A confirmed note can no longer be deleted by the main evaluator.
        widgets::TfrmPerNote notes(db(), et, main, false, false);
        notes.grid()->setCurrentCell(0, widgets::TfrmPerNote::ColTime);
        // The confirmed note is chosen in the grid, so deleting it is refused and the count stays
        // at one.
        notes.DeleteNote();
        EXPECT_TRUE(prompter.saw(QStringLiteral("该信息已经过确认,不能删除!")));
        EXPECT_EQ(ListPerformanceNotes(db(), et).size(), 1u);
    }
    EXPECT_EQ(prompter.unanswered(), 0);
}

// Looking at a note's text keeps what waits in the grid: a note being added, with its time.
TEST_F(EvaluationWindows, LookingAtANoteKeepsTheNoteBeingAdded) {
    // One note is stored first, so AddNote leaves two rows: the stored note and the new one.
    PerNoteRow n;
    n.info = QStringLiteral("按期交付");
    ASSERT_TRUE(SavePerformanceNote(db(), et, main, n));
    widgets::TfrmPerNote notes(db(), et, main, false, false);
    notes.AddNote();
    ASSERT_EQ(notes.grid()->rowCount(), 2);
    notes.grid()->item(1, widgets::TfrmPerNote::ColTime)->setText(QStringLiteral("2026-04-01"));
    // Row 0 is the stored note. Opening its text and closing the dialog must not reload the grid
    // and lose row 1.
    notes.grid()->setCurrentCell(0, widgets::TfrmPerNote::ColInfo);
    test::onModal<widgets::TfrmShowPerInfo>([](widgets::TfrmShowPerInfo* d) { d->reject(); });
    notes.InfoClick();
    ASSERT_EQ(notes.grid()->rowCount(), 2);
    EXPECT_EQ(notes.grid()->item(1, widgets::TfrmPerNote::ColTime)->text(),
              QStringLiteral("2026-04-01"));
    EXPECT_TRUE(notes.saveButton()->isEnabled());
    // The kept row is saved as the second stored note, still with its time.
    notes.SaveNote();
    const auto stored = ListPerformanceNotes(db(), et);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].time, QStringLiteral("2026-04-01"));
}

TEST_F(EvaluationWindows, ResultWindowsOnlyReadNotesAndRemarks) {
    PerNoteRow n;
    n.info = QStringLiteral("按期交付");
    n.memo = QStringLiteral("已沟通");
    ASSERT_TRUE(SavePerformanceNote(db(), et, main, n));
    // Built with person id 0, both flags true; both the detail and remark dialogs are then checked
    // to be read-only.
    widgets::TfrmPerNote notes(db(), et, 0, true, true);
    notes.grid()->setCurrentCell(0, widgets::TfrmPerNote::ColInfo);
    test::onModal<widgets::TfrmShowPerInfo>([](widgets::TfrmShowPerInfo* d) {
        EXPECT_FALSE(d->confirmButton()->isVisible());
        EXPECT_TRUE(d->memo()->isReadOnly());
        d->reject();
    });
    notes.InfoClick();
    test::onModal<widgets::TfrmShowMemo>([](widgets::TfrmShowMemo* m) {
        EXPECT_TRUE(m->memo()->isReadOnly());
        EXPECT_FALSE(m->saveButton()->isVisible());
        m->reject();
    });
    notes.MemoClick();
}

TEST_F(EvaluationWindows, TheThreeActionsOpenTheirWindows) {
    // Registration must run before the main window can report the three actions as registered.
    registerEvaluationWindows();
    for (int action : {app::action::Self, app::action::Admin, app::action::Modify})
        EXPECT_TRUE(app::TfrmMain::isRegistered(action)) << action;
}

}  // namespace

TEST_F(EvaluationWindows, ExportWritesTheOpenTableOfEitherEvaluator) {
    // The temporary directory deletes the exported files when the test ends.
    QTemporaryDir dir;
    {
        TfrmSelf w(db(), self);
        // Export needs an open table, so it starts disabled.
        EXPECT_FALSE(w.exportButton()->isEnabled()) << "nothing open yet";
        ASSERT_TRUE(w.selectTable(et));
        EXPECT_TRUE(w.exportButton()->isEnabled());
        const QString path = dir.filePath(QStringLiteral("自评.xlsx"));
        // The scripted file name answers the save dialog that the export click opens.
        prompter.answerFile(path);
        w.exportButton()->click();
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    {
        TfrmAdmin w(db(), main);
        ASSERT_TRUE(w.selectTable(et));
        const QString path = dir.filePath(QStringLiteral("主评.xlsx"));
        prompter.answerFile(path);
        w.exportButton()->click();
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}
