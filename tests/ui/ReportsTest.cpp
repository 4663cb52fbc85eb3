// The six printed reports rendered to PDF and read back with pdftotext.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "UiTestSupport.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/ui/ReportLayouts.h"
#include "analysis/ui/TQR_frmPreview.h"
#include "analysis/ui/TQ_frmEmpCount.h"
#include "analysis/ui/TQ_frmOgnCase.h"
#include "analysis/ui/TQ_frmOgnCompare.h"
#include "app/UserContext.h"
#include "org/OrgDetails.h"
#include "widgets/PathTreeView.h"
#include "widgets/ProjectList.h"

using namespace zelta::analysis;

namespace {

// The company name passed to every fill. The tests look for it in the footer of each page.
const QString kCompany = QStringLiteral("远航集团股份有限公司");

// The text of one page (1-based) or of the whole file (page 0).
QString pdfText(const QString& path, int page = 0) {
    // -layout keeps text in its printed position, so a row's cells stay on one line in column
    // order; the first-row check depends on this.
    QStringList args{QStringLiteral("-layout")};
    // Setting both -f and -l to the page limits the output to that single page.
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // Writing to "-" sends the text to standard output, which is read below.
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // If pdftotext has not finished within 30 s, the text is empty, so the later checks fail
    // instead of hanging.
    if (!p.waitForFinished(30000)) return {};
    // The CJK font maps some ideographs and their Kangxi radical twins to one glyph, so the
    // text read back may name the radical; compatibility normalisation folds it back.
    QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // This string and the one below are parallel: the character at each index here is replaced by
    // the character at the same index of ideographs.
    static const QString radicals =
        QStringLiteral("⻔⻓⻅⻉⻋⻘⻝⻢⻜⻛⻩⻄⻚⻥⻦⻰⻬⻮⻆⻓⻈⻛⻏");
    static const QString ideographs =
        QStringLiteral("门长见贝车青食马飞风黄西页鱼鸟龙齐齿角长讠风阝");
    // Characters are replaced one for one in place, so the text keeps its length.
    for (QChar& ch : text) {
        const qsizetype at = radicals.indexOf(ch);
        if (at >= 0) ch = ideographs.at(at);
    }
    return text;
}

// The sought string is normalised the same way pdfText normalises the extracted text, so both
// sides compare in one form.
bool has(const QString& text, const QString& s) {
    return text.contains(s.normalized(QString::NormalizationForm_KC));
}

// Reads the page count from pdfinfo's "Pages:" line; mid(6) skips that six-character prefix. It
// returns -1 if there is no such line, which never equals a real page count.
int pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Builds a comparison of `rows` numbered rows over three projects. Scores are 60.125, 61.125 and
// so on, repeating every 40 rows, so row 1 prints as 60.13 at two decimals.
Comparison comparison(int rows, bool employees) {
    Comparison c;
    c.projectCount = 3;
    for (int i = 0; i < rows; ++i)
        c.rows.push_back(
            {i + 1, (employees ? QStringLiteral("员工%1") : QStringLiteral("单位%1")).arg(i + 1),
             QStringLiteral("销售部"), QStringLiteral("业务员"), 60 + (i % 40) + 0.125});
    return c;
}

// Builds one result row per project, with score 70.5 + i. Grades alternate starting with the
// second label at i = 0. The grade totals are rows/2 and the rest; for example, 5 rows give 2 and
// 3, matching the alternation.
ScoreStatistics statistics(int rows) {
    ScoreStatistics s;
    s.projectCount = rows;
    for (int i = 0; i < rows; ++i)
        s.rows.push_back({i + 1, QStringLiteral("2025年第%1次考核").arg(i + 1), 70.5 + i,
                          i % 2 ? QStringLiteral("优秀") : QStringLiteral("良好")});
    // With zero rows the grades stay empty, which leaves the charts empty.
    if (rows > 0)
        s.grades = {{QStringLiteral("优秀"), rows / 2}, {QStringLiteral("良好"), rows - rows / 2}};
    return s;
}

// Scores are 80.375 + i % 10. A row gets the first grade when i % 3 is 0. (rows + 2) / 3 counts
// those rows; for example, 5 rows give 7 / 3 = 2, namely i = 0 and i = 3.
Distribution distribution(int rows) {
    Distribution d;
    for (int i = 0; i < rows; ++i)
        d.rows.push_back({i + 1, QStringLiteral("成员%1").arg(i + 1), QStringLiteral("财务部"),
                          QStringLiteral("会计"), 80.375 + (i % 10),
                          i % 3 ? QStringLiteral("合格") : QStringLiteral("优秀")});
    if (rows > 0)
        d.grades = {{QStringLiteral("优秀"), (rows + 2) / 3},
                    {QStringLiteral("合格"), rows - (rows + 2) / 3}};
    return d;
}

// One layout under test. Its name also tags the trace and the PDF file name.
struct Case {
    const char* name;
    // fills a fresh layout with `rows` result rows and gives its data
    std::function<ReportData(int rows)> make;
    QStringList fixed;      // title and headings
    QStringList firstRow;   // the cells of the first row as printed
    QStringList runLabels;  // subtitle and chart titles
    QString rowName;        // the first cell of row %1
};

// There is one case per layout. The firstRow values pin each layout's number format: 60.125 prints
// as 60.13 in the comparisons, and 80.375 prints as 80.38 in OgnCase but in full in EmpCase.
std::vector<Case> cases() {
    return {
        {"OgnCompare",
         [](int n) {
             // Each call builds a new layout, so rows from another case or size never carry over.
             TQR_frmOgnCompare r;
             r.fill(comparison(n, false), QStringLiteral("总公司"), kCompany);
             return r.data();
         },
         {"机构考核结果对比分析", "机构名称", "3 次考核均分"},
         {"单位1", "60.13"},
         {"总公司 3 次考核对比分析表", "总公司 3 次考核对比分析图", "多次考核均分"},
         "单位%1"},
        {"EmpCompare",
         [](int n) {
             TQR_frmEmpCompare r;
             r.fill(comparison(n, true), QStringLiteral("总公司"), kCompany);
             return r.data();
         },
         {"员工考核结果对比分析", "员工姓名", "所在部门", "所在岗位", "3 次考核均分"},
         {"员工1", "销售部", "业务员", "60.13"},
         {"总公司 员工 3 次考核对比分析表", "总公司 员工 3 次考核对比分析图"},
         "员工%1"},
        {"OgnCount",
         [](int n) {
             TQR_frmOgnCount r;
             r.fill(statistics(n), QStringLiteral("财务部"), kCompany);
             return r.data();
         },
         {"机构考核结果统计分析", "考核项目", "考核得分", "结果评价"},
         {"2025年第1次考核", "70.50", "良好"},
         {"次考核结果统计分析表", "次考核结果统计分析图", "次考核结果评价分布情况"},
         "2025年第%1次考核"},
        {"EmpCount",
         [](int n) {
             TQR_frmEmpCount r;
             r.fill(statistics(n), QStringLiteral("张三"), kCompany);
             return r.data();
         },
         {"员工考核结果统计分析", "考核项目", "考核得分", "结果评价"},
         {"2025年第1次考核", "70.50", "良好"},
         {"张三", "次考核结果统计分析表", "次考核结果评价分布情况"},
         "2025年第%1次考核"},
        {"OgnCase",
         [](int n) {
             TQR_frmOgnCase r;
             r.fill(distribution(n), QStringLiteral("总公司"), QStringLiteral("年终考核"),
                    kCompany);
             return r.data();
         },
         {"机构考核结果评价分布情况", "机构名称", "考核得分", "结果评价"},
         {"成员1", "80.38", "优秀"},
         {"总公司 年终考核 结果统计表", "总公司 年终考核 结果评价分布图"},
         "成员%1"},
        {"EmpCase",
         [](int n) {
             TQR_frmEmpCase r;
             r.fill(distribution(n), QStringLiteral("总公司"), QStringLiteral("年终考核"),
                    kCompany);
             return r.data();
         },
         {"员工考核结果评价分布情况", "员工姓名", "所在部门", "所在岗位", "考核得分", "结果评价"},
         {"成员1", "财务部", "会计", "80.375", "优秀"},
         {"总公司 员工 年终考核 结果统计表", "总公司 员工 年终考核 结果评价分布图"},
         "成员%1"},
    };
}

// Writes PDFs into a temporary directory, or into ZELTA_REPORT_PDF_DIR when that is set.
class Reports : public ::testing::Test {
  protected:
    QString write(const ReportData& d, const char* name) {
        // ZELTA_REPORT_PDF_DIR keeps the files for looking at
        const QString keep = qEnvironmentVariable("ZELTA_REPORT_PDF_DIR");
        // The name joins the case name and the row count (for example OgnCompare5.pdf), so
        // different sizes of one layout do not overwrite each other in a kept directory.
        const QString path = (keep.isEmpty() ? dir.path() : keep) + '/' +
                             QString::fromLatin1(name) + QString::number(d.rows.size()) + ".pdf";
        QString error;
        // EXPECT is used because this function returns a value; writePdf's error text is printed
        // on failure.
        EXPECT_TRUE(d.writePdf(path, &error)) << error.toStdString();
        return path;
    }
    // QTemporaryDir removes its directory and contents when the fixture is destroyed.
    QTemporaryDir dir;
};

}  // namespace

// Every layout prints its title, headings, run-time labels, rows and footer.
TEST_F(Reports, EachLayoutPrintsItsBandsToPdf) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ReportData d = c.make(5);
        const QString path = write(d, c.name);
        const QString text = pdfText(path);
        for (const QString& s : c.fixed + c.runLabels) EXPECT_TRUE(has(text, s)) << s.toStdString();
        // the first row's cells on one line, in column order
        QString line;
        // The first row is the first line that starts with its first cell or holds that cell
        // followed by a space.
        for (const QString& l : text.split('\n'))
            if (l.contains(c.firstRow.first() + " ") ||
                l.trimmed().startsWith(c.firstRow.first())) {
                line = l;
                break;
            }
        ASSERT_FALSE(line.isEmpty());
        // at moves past each cell found, so later cells must lie to the right of earlier ones. A
        // missing cell leaves at unchanged, so the remaining cells are still checked.
        qsizetype at = 0;
        for (const QString& cell : c.firstRow) {
            const qsizetype found = line.indexOf(cell, at);
            EXPECT_GE(found, at) << cell.toStdString() << " in " << line.toStdString();
            at = found < 0 ? at : found + cell.size();
        }
        // Filling rowName's %1 with 1 to 5 gives every row's first cell.
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(has(text, c.rowName.arg(i))) << i;
        EXPECT_TRUE(has(text, kCompany));
        // The footer date comes from the data's own printedAt in yyyy-MM-dd form.
        EXPECT_TRUE(has(text, QStringLiteral("打印时间：") + d.printedAt.toString("yyyy-MM-dd")));
        // The file's page count must equal the layout's own page computation.
        EXPECT_EQ(pdfPages(path), d.pageCount());
    }
}

// 200 rows run over several pages: every row printed once, the title band only on the first
// page, the column headings atop every page of rows, the footer on every page.
TEST_F(Reports, LongResultBreaksAcrossPagesWithFooterOnEach) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ReportData d = c.make(200);
        const QString path = write(d, c.name);
        const int pages = pdfPages(path);
        // Two hundred rows are expected to need at least four pages.
        ASSERT_GE(pages, 4);
        EXPECT_EQ(pages, d.pageCount());
        int rowsSeen = 0;
        // The row name is escaped with a placeholder word in place of %1, and the placeholder then
        // becomes \d+. For example, "2025年第%1次考核" matches "2025年第17次考核".
        const QRegularExpression row(
            QRegularExpression::escape(c.rowName.arg("NUMBER")).replace("NUMBER", "\\d+"));
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(path, p);
            EXPECT_TRUE(has(text, kCompany)) << "page " << p;
            EXPECT_TRUE(has(text, QStringLiteral("打印时间："))) << "page " << p;
            // The title, which is the first fixed string, must appear on page 1 and on no other
            // page.
            EXPECT_EQ(has(text, c.fixed.first()), p == 1) << "page " << p;
            int rowsHere = 0;
            for (auto m = row.globalMatch(text); m.hasNext(); m.next()) ++rowsHere;
            // Headings are checked only on pages that carry rows, so a page holding only charts is
            // not required to have them.
            if (rowsHere > 0)
                for (const QString& heading : c.fixed.mid(1))
                    EXPECT_TRUE(has(text, heading)) << "page " << p << " " << heading.toStdString();
            rowsSeen += rowsHere;
        }
        // Matches summed over all pages must equal 200, so no row is dropped or repeated across
        // page breaks.
        EXPECT_EQ(rowsSeen, 200);
        // the charts come after the last row
        const QString last = pdfText(path, pages);
        EXPECT_TRUE(has(last, d.charts.back().title) ||
                    has(pdfText(path, pages), d.charts.back().title));
    }
}

// No rows: one page with the title band, the headings, an empty table and empty charts.
TEST_F(Reports, EmptyResultPrintsItsFrameOnOnePage) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ReportData d = c.make(0);
        const QString path = write(d, c.name);
        // An empty result fits on exactly one page.
        EXPECT_EQ(pdfPages(path), 1);
        const QString text = pdfText(path);
        for (const QString& s : c.fixed + c.runLabels) EXPECT_TRUE(has(text, s)) << s.toStdString();
        EXPECT_TRUE(has(text, kCompany));
        // The first row's cell must be absent, so no row is printed for empty data.
        EXPECT_FALSE(has(text, c.firstRow.first()));
    }
}

// Refilling the same layout replaces rows and labels; nothing of the first run stays.
TEST_F(Reports, RefillingReplacesTheEarlierResult) {
    // The same layout is filled first with 30 rows, then with two rows, a two-project count and an
    // empty company.
    TQR_frmOgnCompare r;
    r.fill(comparison(30, false), QStringLiteral("总公司"), kCompany);
    Comparison second = comparison(2, false);
    second.projectCount = 2;
    r.fill(second, QStringLiteral("分公司"), QString());
    EXPECT_EQ(r.data().rows.size(), 2u);
    EXPECT_EQ(r.data().charts.size(), 1);
    // The chart's values follow the second fill's two rows, not the first fill's thirty.
    EXPECT_EQ(r.data().charts[0].values.size(), 2);
    EXPECT_EQ(r.data().subtitle, QStringLiteral("分公司 2 次考核对比分析表"));
    EXPECT_EQ(r.data().columns.back().heading, QStringLiteral("2 次考核均分"));
    const QString text = pdfText(write(r.data(), "refill"));
    // 单位3 existed only in the first fill, so it must not be printed.
    EXPECT_FALSE(has(text, QStringLiteral("单位3")));
    EXPECT_FALSE(has(text, kCompany));  // no root node: empty company name
}

// Chinese text is embedded, and charts are vector paths rather than a picture of the screen.
TEST_F(Reports, FontsEmbeddedAndChartsDrawnAsVectors) {
    // Four rows give scores from 70.50 to 73.50 and two rows of each grade, so each grade is 50.0%
    // of the distribution.
    TQR_frmEmpCount r;
    r.fill(statistics(4), QStringLiteral("张三"), kCompany);
    const QString path = write(r.data(), "fonts");
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    p.waitForFinished(30000);
    const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
    // pdffonts lists each font with an emb column; " yes " in the output shows that at least one
    // font is embedded.
    EXPECT_TRUE(fonts.contains(QStringLiteral("CJK"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral(" yes "))) << fonts.toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    images.waitForFinished(30000);
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // pdfimages -list prints two header lines and then one line per image, so size - 2 is the
    // image count.
    EXPECT_EQ(lines.size() - 2, 1);  // the page header picture only
    // the marks' labels and values are text, not pixels
    const QString text = pdfText(path);
    // 73.50 is the fourth row's score (70.5 + 3), found as text rather than pixels.
    EXPECT_TRUE(has(text, QStringLiteral("73.50")));
    // Either one or two spaces is accepted, since -layout may space the label and percentage
    // either way.
    EXPECT_TRUE(has(text, QStringLiteral("优秀  50.0%")) ||
                has(text, QStringLiteral("优秀 50.0%")));
}

TEST_F(Reports, ASavedPdfIsTheOwnersOnly) {
    // A report names people and their scores: the PDF is not left readable by every local
    // user whatever the umask; a file that exists keeps the permissions given to it.
    const mode_t saved = ::umask(022);
    TQR_frmOgnCase r;
    r.fill(distribution(1), QStringLiteral("x"), QStringLiteral("y"), kCompany);
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
    QString error;
    EXPECT_TRUE(r.data().writePdf(fresh, &error)) << error.toStdString();
    {
        // kept is created empty and given 0640 before it is written over, to check that an
        // existing file keeps its mode.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    EXPECT_TRUE(r.data().writePdf(kept, &error)) << error.toStdString();
    ::umask(saved);
    // Returns the permission bits, or 01000 when stat fails, a value that no expected mode equals.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 01000;
    };
    EXPECT_EQ(mode(fresh), 0600u);
    EXPECT_EQ(mode(kept), 0640u);
    // The fresh file also has content, not just the right mode.
    EXPECT_GT(QFile(fresh).size(), 0);
}

TEST_F(Reports, UnwritablePdfPathIsRefusedWithReason) {
    TQR_frmOgnCase r;
    r.fill(distribution(1), QStringLiteral("x"), QStringLiteral("y"), kCompany);
    QString error;
    // The directory chain does not exist, so writePdf must return false and fill in the reason.
    EXPECT_FALSE(r.data().writePdf(dir.filePath("no/such/dir/r.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// Fixture for the analysis windows. It provides a three-project data set and a viewer built from
// the administrator id.
class ReportWindows : public zelta::test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        t = std::make_unique<zelta::test::ThreeProjects>(db());
        global = Viewer{fixture().adminId(), 3};
    }
    void TearDown() override {
        // instance() returns the one open preview. Deleting it here keeps one test's preview from
        // being seen by the next.
        if (TQR_frmPreview* p = TQR_frmPreview::instance()) delete p;
        // Teardown runs in the reverse order of SetUp.
        t.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<zelta::test::ThreeProjects> t;
    Viewer global;
};

// Finds a toolbar button by its object name; the tests drive the preview through these names.
QToolButton* button(TQR_frmPreview* p, const char* name) {
    return p->findChild<QToolButton*>(QString::fromLatin1(name));
}

}  // namespace

// The unit comparison's "报 表": enabled after a run, fills the layout with the run's titles,
// opens the one preview; a second run and report reuse the layout and the preview.
TEST_F(ReportWindows, ReportButtonFillsTheLayoutAndOpensOnePreview) {
    TQ_frmOgnCompare w(db(), global);
    // Report stays disabled until a run has produced a result.
    EXPECT_FALSE(w.reportButton()->isEnabled());
    zelta::widgets::CheckAllItems(w.projectList());
    w.tree()->setCurrentItem(w.tree()->itemFor(t->hq.id));
    w.runButton()->click();
    ASSERT_TRUE(w.reportButton()->isEnabled());
    w.reportButton()->click();
    TQR_frmPreview* preview = TQR_frmPreview::instance();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("报表 预览/打印"));
    // All three projects are checked, so the subtitle counts 3.
    EXPECT_EQ(preview->report().subtitle, QStringLiteral("总部 3 次考核对比分析表"));
    EXPECT_EQ(preview->report().rows.size(), 2u);
    EXPECT_EQ(preview->report().companyName, zelta::org::ReadCompanyName(db()));
    // Panel 0 shows the page total, panel 1 the current page, and panel 3 fixed text.
    EXPECT_EQ(preview->panel(0)->text(), QStringLiteral("共 1 页"));
    EXPECT_EQ(preview->panel(1)->text(), QStringLiteral("当前：第 1 页"));
    EXPECT_EQ(preview->panel(3)->text(), QStringLiteral("栎 川 报 表 系 统  V 3.0"));
    EXPECT_EQ(preview->progress()->value(), 100);
    // ZELTA_REPORT_PDF_DIR also keeps a picture of the preview
    if (const QString keep = qEnvironmentVariable("ZELTA_REPORT_PDF_DIR"); !keep.isEmpty()) {
        preview->resize(1000, 800);
        QApplication::processEvents();
        preview->grab().save(keep + QStringLiteral("/preview.png"));
        button(preview, "SpeedButton2")->click();
        preview->grab().save(keep + QStringLiteral("/preview-wholepage.png"));
        button(preview, "SpeedButton1")->click();
    }
    // The layout is a child of the window; the pointer is kept to check that it is reused.
    auto* layout = w.findChild<TQR_frmOgnCompare*>();
    ASSERT_NE(layout, nullptr);

    zelta::widgets::UncheckAllItems(w.projectList());
    // Only the first project is checked now, so the subtitle and heading should count 1.
    w.projectList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    w.tree()->setCurrentItem(w.tree()->itemFor(t->sales.id));
    w.runButton()->click();
    w.reportButton()->click();
    // The second report reuses the same preview and the same single layout child.
    EXPECT_EQ(TQR_frmPreview::instance(), preview);
    EXPECT_EQ(w.findChildren<TQR_frmOgnCompare*>().size(), 1);
    EXPECT_EQ(w.findChild<TQR_frmOgnCompare*>(), layout);
    EXPECT_EQ(preview->report().subtitle, QStringLiteral("销售部 1 次考核对比分析表"));
    EXPECT_EQ(preview->report().columns.back().heading, QStringLiteral("1 次考核均分"));
}

// The distribution and statistics windows print their own layouts with their titles.
TEST_F(ReportWindows, CountAndDistributionWindowsPrintTheirLayouts) {
    TQ_frmOgnCase ognCase(db(), global);
    // The project is chosen by caption, as the current item of the list.
    for (int i = 0; i < ognCase.projectList()->topLevelItemCount(); ++i)
        if (ognCase.projectList()->topLevelItem(i)->text(0) == QStringLiteral("2025年一季度考核"))
            ognCase.projectList()->setCurrentItem(ognCase.projectList()->topLevelItem(i));
    ognCase.tree()->setCurrentItem(ognCase.tree()->itemFor(t->hq.id));
    ognCase.runButton()->click();
    ognCase.reportButton()->click();
    ASSERT_NE(TQR_frmPreview::instance(), nullptr);
    const ReportData& d = TQR_frmPreview::instance()->report();
    EXPECT_EQ(d.title, QStringLiteral("机构考核结果评价分布情况"));
    EXPECT_EQ(d.subtitle, QStringLiteral("总部 2025年一季度考核 结果统计表"));
    EXPECT_EQ(d.charts.size(), 1);
    // The distribution report has one chart, a pie.
    EXPECT_EQ(d.charts[0].kind, ReportChart::Kind::Pie);

    // A stub picker returns t->li directly, so the pick button opens no dialog. It is cleared with
    // {} after use so later tests do not get the stub.
    zelta::analysis::setEmployeePicker([this](zelta::db::Database&, const Viewer&, QWidget*) {
        return std::optional<zelta::widgets::PickedEmployee>(
            zelta::widgets::PickedEmployee{t->li, QStringLiteral("李四")});
    });
    TQ_frmEmpCount count(db(), global);
    zelta::widgets::CheckAllItems(count.projectList());
    count.pickButton()->click();
    count.runButton()->click();
    count.reportButton()->click();
    zelta::analysis::setEmployeePicker({});
    const ReportData& c = TQR_frmPreview::instance()->report();
    EXPECT_EQ(c.subtitle, QStringLiteral("李四 3 次考核结果统计分析表"));
    EXPECT_EQ(c.rows.size(), 2u);  // the unfinished third result does not count
    // The second chart is the grade distribution.
    ASSERT_EQ(c.charts.size(), 2);
    EXPECT_EQ(c.charts[1].title, QStringLiteral("李四 3 次考核结果评价分布情况"));
}

// Navigation stays within 1..count, zoom buttons form one group, hints go to panel 2.
TEST_F(ReportWindows, PreviewNavigatesZoomsAndShowsHints) {
    // 120 rows are enough for at least three pages.
    TQR_frmEmpCase layout;
    Distribution many;
    for (int i = 0; i < 120; ++i)
        many.rows.push_back(
            {i, QStringLiteral("成员%1").arg(i), {}, {}, 80, QStringLiteral("合格")});
    layout.fill(many, QStringLiteral("总部"), QStringLiteral("年终"), QString());
    TQR_frmPreview* p = TQR_frmPreview::preview(layout.data());
    const int count = layout.data().pageCount();
    ASSERT_GE(count, 3);
    EXPECT_EQ(p->panel(0)->text(), QStringLiteral("共 %1 页").arg(count));
    EXPECT_EQ(p->page(), 1);
    button(p, "SpeedButton5")->click();  // previous on page 1: nothing
    EXPECT_EQ(p->page(), 1);
    // SpeedButton6 moves to the next page.
    button(p, "SpeedButton6")->click();
    EXPECT_EQ(p->page(), 2);
    EXPECT_EQ(p->panel(1)->text(), QStringLiteral("当前：第 2 页"));
    // SpeedButton7 jumps to the last page.
    button(p, "SpeedButton7")->click();
    EXPECT_EQ(p->page(), count);
    button(p, "SpeedButton6")->click();  // next on the last page: nothing
    EXPECT_EQ(p->page(), count);
    EXPECT_EQ(p->panel(1)->text(), QStringLiteral("当前：第 %1 页").arg(count));
    // SpeedButton4 jumps back to the first page.
    button(p, "SpeedButton4")->click();
    EXPECT_EQ(p->page(), 1);

    EXPECT_TRUE(button(p, "SpeedButton1")->isChecked());
    EXPECT_DOUBLE_EQ(p->scale(), 1.0);
    // The width at scale 1.0 is the baseline that whole-page zoom must shrink.
    const int actualWidth = p->pageArea()->pixmap().width();
    button(p, "SpeedButton2")->click();
    EXPECT_TRUE(button(p, "SpeedButton2")->isChecked());
    EXPECT_FALSE(button(p, "SpeedButton1")->isChecked());
    EXPECT_EQ(p->zoom(), TQR_frmPreview::Zoom::WholePage);
    EXPECT_LT(p->pageArea()->pixmap().width(), actualWidth);
    // SpeedButton1 to SpeedButton3 act as one exclusive group: checking one unchecks the others.
    button(p, "SpeedButton3")->click();
    EXPECT_EQ(p->zoom(), TQR_frmPreview::Zoom::PageWidth);

    QStatusTipEvent tip(QStringLiteral("向后翻页"));
    // A status tip sent to a toolbar button reaches the preview, which shows it in panel 2.
    QApplication::sendEvent(button(p, "SpeedButton6"), &tip);
    EXPECT_EQ(p->panel(2)->text(), QStringLiteral("向后翻页"));
    EXPECT_EQ(button(p, "SpeedButton11")->statusTip(), QStringLiteral("开始打印报表"));

    // closing frees the one preview
    button(p, "SpeedButton12")->click();
    // The close is followed by processing the posted deferred deletes; after that, instance() must
    // be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TQR_frmPreview::instance(), nullptr);
}

// Printing to a printer that cannot take the job says "打印错误" and keeps the preview;
// printing to a PDF printer and "save as PDF" give the report's pages.
TEST_F(ReportWindows, PrintErrorsAreShownAndPdfOutputWorks) {
    TQR_frmOgnCount layout;
    ScoreStatistics s;
    s.projectCount = 1;
    s.rows.push_back({1, QStringLiteral("年终考核"), 91.5, QStringLiteral("优秀")});
    s.grades = {{QStringLiteral("优秀"), 1}};
    // A single row and grade keep the printed output short.
    layout.fill(s, QStringLiteral("销售部"), QStringLiteral("远航"));
    TQR_frmPreview* p = TQR_frmPreview::preview(layout.data());
    p->printer().setOutputFormat(QPrinter::PdfFormat);
    // The target directory does not exist, so printing must fail.
    p->printer().setOutputFileName(configDir_.filePath(QStringLiteral("no/such/dir/out.pdf")));
    // A failed print returns false, shows one warning and leaves the preview open.
    EXPECT_FALSE(p->printReport());
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("打印错误"));
    EXPECT_EQ(prompter.shown()[0].icon, zelta::widgets::Prompter::Icon::Warning);
    EXPECT_TRUE(
        prompter.shown()[0].text.startsWith(QStringLiteral("请检查打印机是否设置，打印失败：")));
    EXPECT_EQ(TQR_frmPreview::instance(), p);

    const QString printed = configDir_.filePath(QStringLiteral("printed.pdf"));
    // The same printer with a writable file name must now succeed.
    p->printer().setOutputFileName(printed);
    EXPECT_TRUE(p->printReport());
    EXPECT_TRUE(has(pdfText(printed), QStringLiteral("销售部 1 次考核结果统计分析表")));
    EXPECT_EQ(pdfPages(printed), layout.data().pageCount());

    const QString saved = configDir_.filePath(QStringLiteral("saved.pdf"));
    // The scripted answer stands in for the save dialog's chosen path.
    prompter.answerFile(saved);
    button(p, "SavePdfButton")->click();
    EXPECT_TRUE(has(pdfText(saved), QStringLiteral("年终考核")));
    // Only the earlier print warning contains 失败, so saving as PDF reported no failure.
    EXPECT_EQ(prompter.texts().filter(QStringLiteral("失败")).size(), 1);  // only the print error
}

// The first page of a fixed report, rasterised at low resolution, matches the stored picture
// within a tolerance, so a moved band or chart shows. ZELTA_UPDATE_GOLDEN=1 rewrites the picture.
TEST_F(Reports, PageMatchesTheGoldenPicture) {
    TQR_frmEmpCount r;
    r.fill(statistics(6), QStringLiteral("张三"), kCompany);
    // A fixed print time keeps the footer, and so the picture, stable between runs.
    r.data().printedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 30, 0));
    const QString pdf = write(r.data(), "golden");
    const QString prefix = dir.filePath(QStringLiteral("golden-page"));
    QProcess p;
    // The first page is rendered at 24 dpi in grey to one PNG named prefix.png.
    p.start(QStringLiteral("pdftoppm"),
            {"-r", "24", "-gray", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, prefix});
    ASSERT_TRUE(p.waitForFinished(30000));
    QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_Grayscale8);
    const QString golden =
        QStringLiteral(ZELTA_SOURCE_DIR "/tests/ui/golden/report-empcount-page1.png");
    // When the variable is set, the current page becomes the golden picture, so the comparison
    // below then passes.
    if (qEnvironmentVariableIsSet("ZELTA_UPDATE_GOLDEN")) ASSERT_TRUE(page.save(golden));
    QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    expected = expected.convertToFormat(QImage::Format_Grayscale8);
    // The sizes must match before rows are compared pixel by pixel.
    ASSERT_EQ(page.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* a = page.constScanLine(y);
        const uchar* b = expected.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (std::abs(int(a[x]) - int(b[x])) > 64) ++differing;
    }
    // Fewer than 1% of the pixels may differ.
    EXPECT_LT(differing, page.width() * page.height() / 100)
        << differing << " of " << page.width() * page.height() << " pixels differ";
}
