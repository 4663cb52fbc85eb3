// Performance notes: the main evaluator keeps them, the self evaluator confirms them, a
// confirmed note keeps its text, and both may write the remark.
#include <gtest/gtest.h>

#include "EvaluationFixture.h"
#include "TestDatabase.h"
#include "appraisal/PerformanceNotes.h"

using namespace zelta;
using namespace zelta::appraisal;
namespace ev = zelta::test::evaluation;

namespace {

// One table with distinct self and main evaluators and a stranger who holds neither role; the
// object gets no corrector.
class Notes : public ::testing::Test {
  protected:
    void SetUp() override {
        const qint64 project = ev::addProject(db(), QStringLiteral("考核"));
        self = ev::addPerson(db(), QStringLiteral("张三"));
        main = ev::addPerson(db(), QStringLiteral("李四"));
        stranger = ev::addPerson(db(), QStringLiteral("赵六"));
        const qint64 eo = ev::addEmployeeObject(db(), project, self, 100);
        // Only the table id is kept, since every note operation reaches notes through the table or
        // the note id.
        et = ev::addTable(db(), eo, QStringLiteral("表"), 100, 100, self, main);
    }
    db::Database& db() { return fixture.db(); }

    // A new PerNoteRow is saved as a new note and its id comes back in the outcome; saving a row
    // read back from the list, as the tests do later, edits that note instead.
    qint64 addNote(const QString& info) {
        PerNoteRow n;
        n.time = QStringLiteral("2026-03-01");
        n.info = info;
        const NoteOutcome o = SavePerformanceNote(db(), et, main, n);
        EXPECT_TRUE(o) << o.message.toStdString();
        return o.id;
    }

    test::TestDatabase fixture;
    qint64 self = 0, main = 0, stranger = 0, et = 0;
};

TEST_F(Notes, TheMainEvaluatorKeepsNotesInTheOrderWritten) {
    const qint64 a = addNote(QStringLiteral("按时完成"));
    const qint64 b = addNote(QStringLiteral("迟到一次"));
    // Index 1 is the second note written, since the list keeps the order of writing; saving it
    // with its pnId changes that row rather than adding one.
    PerNoteRow edited = ListPerformanceNotes(db(), et)[1];
    edited.info = QStringLiteral("迟到两次");
    ASSERT_TRUE(SavePerformanceNote(db(), et, main, edited));
    const auto notes = ListPerformanceNotes(db(), et);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].pnId, a);
    EXPECT_EQ(notes[1].pnId, b);
    EXPECT_EQ(notes[1].info, QStringLiteral("迟到两次"));
    // Editing a note does not confirm it.
    EXPECT_FALSE(notes[1].checked);

    // An unconfirmed note may be deleted by the main evaluator.
    ASSERT_TRUE(DeletePerformanceNote(db(), a, main));
    EXPECT_EQ(ListPerformanceNotes(db(), et).size(), 1u);
}

TEST_F(Notes, AConfirmedNoteCanNeitherBeChangedNorDeletedButTakesARemark) {
    const qint64 id = addNote(QStringLiteral("表现良好"));
    EXPECT_FALSE(ConfirmPerformanceNote(db(), id, main));  // only the self evaluator confirms
    ASSERT_TRUE(ConfirmPerformanceNote(db(), id, self));

    // The confirmation shows in the listed row.
    PerNoteRow edited = ListPerformanceNotes(db(), et)[0];
    ASSERT_TRUE(edited.checked);
    edited.info = QStringLiteral("改掉");
    // Both refusals come back as messages, and the stored text stays as first written.
    EXPECT_EQ(SavePerformanceNote(db(), et, main, edited).message,
              QStringLiteral("该信息已审核,不能修改!"));
    EXPECT_EQ(DeletePerformanceNote(db(), id, main).message,
              QStringLiteral("该信息已经过确认,不能删除!"));
    EXPECT_EQ(ListPerformanceNotes(db(), et)[0].info, QStringLiteral("表现良好"));

    // After confirmation both evaluators may write the remark and a later one replaces the
    // earlier; the stranger's remark is refused and leaves the main evaluator's in place.
    EXPECT_TRUE(SavePerformanceNoteRemark(db(), id, self, QStringLiteral("同意")));
    EXPECT_EQ(ListPerformanceNotes(db(), et)[0].memo, QStringLiteral("同意"));
    EXPECT_TRUE(SavePerformanceNoteRemark(db(), id, main, QStringLiteral("已面谈")));
    EXPECT_FALSE(SavePerformanceNoteRemark(db(), id, stranger, QStringLiteral("路过")));
    EXPECT_EQ(ListPerformanceNotes(db(), et)[0].memo, QStringLiteral("已面谈"));
}

TEST_F(Notes, OnlyTheMainEvaluatorWritesNotes) {
    PerNoteRow n;
    n.info = QStringLiteral("自己写的");
    // Neither refused save adds a row, so only the note added afterwards is listed.
    EXPECT_FALSE(SavePerformanceNote(db(), et, self, n));
    EXPECT_FALSE(SavePerformanceNote(db(), et, stranger, n));
    const qint64 id = addNote(QStringLiteral("主评写的"));
    // The self evaluator cannot delete the main evaluator's note either.
    EXPECT_FALSE(DeletePerformanceNote(db(), id, self));
    EXPECT_EQ(ListPerformanceNotes(db(), et).size(), 1u);
}

}  // namespace
