// The six printed reports rendered to PDF and read back with pdftotext.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "analysis/ui/ReportLayouts.h"

using namespace zelta::analysis;

namespace {

const QString kCompany = QStringLiteral("远航集团股份有限公司");

// The text of one page (1-based) or of the whole file (page 0).
QString pdfText(const QString& path, int page = 0) {
    QStringList args{QStringLiteral("-layout")};
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000)) return {};
    // The CJK font maps some ideographs and their Kangxi radical twins to one glyph, so the
    // text read back may name the radical; compatibility normalisation folds it back.
    QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    static const QString radicals =
        QStringLiteral("⻔⻓⻅⻉⻋⻘⻝⻢⻜⻛⻩⻄⻚⻥⻦⻰⻬⻮⻆⻓⻈⻛⻏");
    static const QString ideographs =
        QStringLiteral("门长见贝车青食马飞风黄西页鱼鸟龙齐齿角长讠风阝");
    for (QChar& ch : text) {
        const qsizetype at = radicals.indexOf(ch);
        if (at >= 0) ch = ideographs.at(at);
    }
    return text;
}

bool has(const QString& text, const QString& s) {
    return text.contains(s.normalized(QString::NormalizationForm_KC));
}

int pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

Comparison comparison(int rows, bool employees) {
    Comparison c;
    c.projectCount = 3;
    for (int i = 0; i < rows; ++i)
        c.rows.push_back(
            {i + 1, (employees ? QStringLiteral("员工%1") : QStringLiteral("单位%1")).arg(i + 1),
             QStringLiteral("销售部"), QStringLiteral("业务员"), 60 + (i % 40) + 0.125});
    return c;
}

ScoreStatistics statistics(int rows) {
    ScoreStatistics s;
    s.projectCount = rows;
    for (int i = 0; i < rows; ++i)
        s.rows.push_back({i + 1, QStringLiteral("2025年第%1次考核").arg(i + 1), 70.5 + i,
                          i % 2 ? QStringLiteral("优秀") : QStringLiteral("良好")});
    if (rows > 0)
        s.grades = {{QStringLiteral("优秀"), rows / 2}, {QStringLiteral("良好"), rows - rows / 2}};
    return s;
}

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

struct Case {
    const char* name;
    // fills a fresh layout with `rows` result rows and gives its data
    std::function<ReportData(int rows)> make;
    QStringList fixed;      // title and headings
    QStringList firstRow;   // the cells of the first row as printed
    QStringList runLabels;  // subtitle and chart titles
    QString rowName;        // the first cell of row %1
};

std::vector<Case> cases() {
    return {
        {"OgnCompare",
         [](int n) {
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

class Reports : public ::testing::Test {
  protected:
    QString write(const ReportData& d, const char* name) {
        // ZELTA_REPORT_PDF_DIR keeps the files for looking at
        const QString keep = qEnvironmentVariable("ZELTA_REPORT_PDF_DIR");
        const QString path = (keep.isEmpty() ? dir.path() : keep) + '/' +
                             QString::fromLatin1(name) + QString::number(d.rows.size()) + ".pdf";
        QString error;
        EXPECT_TRUE(d.writePdf(path, &error)) << error.toStdString();
        return path;
    }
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
        for (const QString& l : text.split('\n'))
            if (l.contains(c.firstRow.first() + " ") ||
                l.trimmed().startsWith(c.firstRow.first())) {
                line = l;
                break;
            }
        ASSERT_FALSE(line.isEmpty());
        qsizetype at = 0;
        for (const QString& cell : c.firstRow) {
            const qsizetype found = line.indexOf(cell, at);
            EXPECT_GE(found, at) << cell.toStdString() << " in " << line.toStdString();
            at = found < 0 ? at : found + cell.size();
        }
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(has(text, c.rowName.arg(i))) << i;
        EXPECT_TRUE(has(text, kCompany));
        EXPECT_TRUE(has(text, QStringLiteral("打印时间：") + d.printedAt.toString("yyyy-MM-dd")));
        EXPECT_EQ(pdfPages(path), d.pageCount());
    }
}

// 200 rows run over several pages: every row printed once, the title band only on the first
// page, the footer on every page.
TEST_F(Reports, LongResultBreaksAcrossPagesWithFooterOnEach) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const ReportData d = c.make(200);
        const QString path = write(d, c.name);
        const int pages = pdfPages(path);
        ASSERT_GE(pages, 4);
        EXPECT_EQ(pages, d.pageCount());
        int rowsSeen = 0;
        const QRegularExpression row(
            QRegularExpression::escape(c.rowName.arg("NUMBER")).replace("NUMBER", "\\d+"));
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfText(path, p);
            EXPECT_TRUE(has(text, kCompany)) << "page " << p;
            EXPECT_TRUE(has(text, QStringLiteral("打印时间："))) << "page " << p;
            EXPECT_EQ(has(text, c.fixed.first()), p == 1) << "page " << p;
            for (auto m = row.globalMatch(text); m.hasNext(); m.next()) ++rowsSeen;
        }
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
        EXPECT_EQ(pdfPages(path), 1);
        const QString text = pdfText(path);
        for (const QString& s : c.fixed + c.runLabels) EXPECT_TRUE(has(text, s)) << s.toStdString();
        EXPECT_TRUE(has(text, kCompany));
        EXPECT_FALSE(has(text, c.firstRow.first()));
    }
}

// Refilling the same layout replaces rows and labels; nothing of the first run stays.
TEST_F(Reports, RefillingReplacesTheEarlierResult) {
    TQR_frmOgnCompare r;
    r.fill(comparison(30, false), QStringLiteral("总公司"), kCompany);
    Comparison second = comparison(2, false);
    second.projectCount = 2;
    r.fill(second, QStringLiteral("分公司"), QString());
    EXPECT_EQ(r.data().rows.size(), 2u);
    EXPECT_EQ(r.data().charts.size(), 1);
    EXPECT_EQ(r.data().charts[0].values.size(), 2);
    EXPECT_EQ(r.data().subtitle, QStringLiteral("分公司 2 次考核对比分析表"));
    EXPECT_EQ(r.data().columns.back().heading, QStringLiteral("2 次考核均分"));
    const QString text = pdfText(write(r.data(), "refill"));
    EXPECT_FALSE(has(text, QStringLiteral("单位3")));
    EXPECT_FALSE(has(text, kCompany));  // no root node: empty company name
}

// Chinese text is embedded, and charts are vector paths rather than a picture of the screen.
TEST_F(Reports, FontsEmbeddedAndChartsDrawnAsVectors) {
    TQR_frmEmpCount r;
    r.fill(statistics(4), QStringLiteral("张三"), kCompany);
    const QString path = write(r.data(), "fonts");
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {path});
    p.waitForFinished(30000);
    const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(fonts.contains(QStringLiteral("CJK"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral(" yes "))) << fonts.toStdString();
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    images.waitForFinished(30000);
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size() - 2, 1);  // the page header picture only
    // the marks' labels and values are text, not pixels
    const QString text = pdfText(path);
    EXPECT_TRUE(has(text, QStringLiteral("73.50")));
    EXPECT_TRUE(has(text, QStringLiteral("优秀  50.0%")) ||
                has(text, QStringLiteral("优秀 50.0%")));
}

TEST_F(Reports, UnwritablePdfPathIsRefusedWithReason) {
    TQR_frmOgnCase r;
    r.fill(distribution(1), QStringLiteral("x"), QStringLiteral("y"), kCompany);
    QString error;
    EXPECT_FALSE(r.data().writePdf(dir.filePath("no/such/dir/r.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
}
