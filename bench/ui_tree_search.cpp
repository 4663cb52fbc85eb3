// The tree windows on the 10,000-employee organization (about 1,750 tree nodes), offscreen:
// how long each takes to open until it has painted, how long one keystroke of a search takes
// in the staff window's tree (the tree moved to the hit and painted), and in the employee
// picker (the list of matches painted). Every keystroke of a name is timed; the slowest one
// is what a user waits for.
//
//   bench_ui_tree_search
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "analysis/AnalysisScope.h"
#include "analysis/ui/TQ_frmEmpCase.h"
#include "analysis/ui/TQ_frmEmpCompare.h"
#include "analysis/ui/TQ_frmOgnCase.h"
#include "analysis/ui/TQ_frmOgnCompare.h"
#include "analysis/ui/TQ_frmOgnCount.h"
#include "analysis/ui/TQ_frmOgnSearch.h"
#include "appraisal/Projects.h"
#include "appraisal/ui/TableDesWindow.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "org/OrgPeople.h"
#include "org/StaffListModel.h"
#include "org/ui/TfrmChangePost.h"
#include "org/ui/TfrmEmpInfo.h"
#include "org/ui/TfrmOgnSet.h"
#include "org/ui/TfrmRight.h"
#include "pay/ui/TfrmExamPayMag.h"
#include "resources/ui/TfrmKPI.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"
#include "widgets/EmployeePicker.h"
#include "widgets/PathTreeView.h"
#include "widgets/ScriptedPrompter.h"

using namespace zelta;

namespace {

// Holds the generated organization that every benchmark in this program shares, plus three things
// taken from it: the name of one employee to search for, the name of one fourth-level unit, and
// the count of tree rows reported beside each opening time.
struct Company {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    setup::GeneratedOrg org;
    QString personName;  // someone deep in the tree
    QString unitName;    // a unit on the fourth level
    int nodes = 0;
};

Company& company() {
    // Built only on the first call, when the lambda runs. Every later call returns the same
    // object, so the database is generated once however many benchmarks run.
    static Company* c = [] {
        auto* f = new Company;
        f->db = db::Database::createSqlite(f->dir.filePath(QStringLiteral("org.db")),
                                           QStringLiteral("bench"));
        db::schema::create(*f->db);
        db::inTransaction(*f->db, [&] {
            setup::shipped::fillInitialRows(*f->db, QStringLiteral("基准公司"));
        });
        // Uses the generator's default parameters, so its sizes come from
        // setup::OrgGeneratorParams and not from this file.
        f->org = setup::generateOrganization(*f->db);
        // The table designer shows its tree only while a project is current.
        appraisal::ProjectRow p = appraisal::NewProject(QDate(2026, 1, 1));
        p.name = QStringLiteral("年度考核");
        p.endTime = QDate(2026, 12, 31);
        // A project that does not start would leave the table designer without its tree, so setup
        // stops with an exception rather than timing a different window.
        if (!appraisal::StartProject(*f->db, appraisal::SaveProject(*f->db, p).id))
            throw std::runtime_error("start failed");
        // Takes the employee three quarters of the way through the id list; with 10,000 ids that
        // is index 7,500. The list must not be empty.
        const qint64 someone = f->org.employeeIds[f->org.employeeIds.size() * 3 / 4];
        f->personName = f->db->scalar(QStringLiteral("select E_Name from Employee where E_ID=?"),
                                      {someone})
                            .toString();
        // Scans the units from the back, so the last level-4 unit in list order is chosen. If
        // there is none, unitName stays empty.
        for (auto it = f->org.units.rbegin(); it != f->org.units.rend(); ++it)
            if (it->level == 4) {
                f->unitName = it->name;
                break;
            }
        // Every row of SysTree is counted, so this is the node total printed with the slowest
        // opening time.
        f->nodes = f->db->scalar(QStringLiteral("select count(*) from SysTree")).toInt();
        return f;
    }();
    return *c;
}

// Filled by the benchmarks and printed by main after they all finish. A map keyed by window name
// prints in key order, not in run order.
std::map<std::string, double> g_openMs;
// Worst processor times are maxima over every keystroke of every run. Nothing resets them between
// runs.
double g_treeWorstCpuMs = 0, g_pickerWorstCpuMs = 0;
double g_treeWorstMs = 0, g_treeTotalMs = 0, g_treeUnitMs = 0, g_pickerWorstMs = 0,
       g_pickerTotalMs = 0;
// A total still at zero tells main that the matching benchmark did not run, for example because a
// filter left it out.
int g_treeMatches = 0, g_pickerRows = 0;

// Opens a window, shows it and lets it paint; the milliseconds that took.
double timeOpen(const std::function<QWidget*()>& make) {
    // The clock starts before construction, so the figure covers the constructor, show, handling
    // of queued events and one forced paint.
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QWidget> w(make());
    w->resize(1280, 800);
    w->show();
    QApplication::processEvents();
    w->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    // Hiding and destroying the window, then handling events, happens after the time is read. The
    // next opening then starts without the previous window, and that teardown is not counted.
    w->hide();
    w.reset();
    QApplication::processEvents();
    return ms;
}

// Runs one opening per benchmark iteration and records the mean. With kOpens = 5, five openings
// are summed and divided by 5.
void openBench(benchmark::State& state, const std::string& name,
               const std::function<QWidget*(db::Database&)>& make) {
    Company& c = company();
    // The prompter is in place for the whole benchmark, so any message box a window raises while
    // opening is answered by it.
    widgets::ScriptedPrompter quiet;  // no box may wait for a click
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        total += timeOpen([&] { return make(*c.db); });
        ++n;
    }
    g_openMs[name] = total / n;
    state.counters["open_ms"] = total / n;
    state.counters["nodes"] = c.nodes;
}

// This thread's processor time in milliseconds: on a shared machine the wall clock also
// counts the time other programs had the processor.
double cpuMs() {
    // Converts seconds and nanoseconds to milliseconds. For example, 2 s and 500,000,000 ns give
    // 2,500 ms.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Types `text` key by key into `field`; each keystroke is timed until `paint` has painted.
// Returns the slowest keystroke (wall clock; the figures quoted average it over the runs) and
// adds the whole to `total`; the slowest keystroke of all in processor time goes to `worstCpu`.
double typeTimed(QLineEdit* field, QWidget* paint, const QString& text, double& total,
                 double& worstCpu) {
    // Each character is timed on its own. Three keystrokes of 4, 12 and 6 ms return 12 and add 22
    // to total.
    double worst = 0;
    for (const QChar ch : text) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        // The event carries only the character as text, with key code 0, which is enough for a
        // line edit to insert it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        // sendEvent delivers the key at once. processEvents then handles the work the keystroke
        // queued, and repaint paints before the clock is read.
        QApplication::sendEvent(field, &press);
        QApplication::processEvents();
        paint->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        // worstCpu is only ever raised, so across runs it keeps the single slowest keystroke in
        // processor time.
        worstCpu = std::max(worstCpu, cpuMs() - cpu0);
        worst = std::max(worst, ms);
        total += ms;
    }
    return worst;
}

// The same viewer value is passed to every analysis window that is opened or searched here.
const analysis::Viewer kGlobal{0, 3};

void BM_OpenStaffWindow(benchmark::State& s) {
    openBench(s, "人员信息", [](db::Database& db) { return new org::TfrmEmpInfo(db, 3, 0); });
}
void BM_OpenOrgWindow(benchmark::State& s) {
    openBench(s, "组织机构设置", [](db::Database& db) { return new org::TfrmOgnSet(db); });
}
void BM_OpenRightsWindow(benchmark::State& s) {
    openBench(s, "权限管理", [](db::Database& db) { return new org::TfrmRight(db); });
}
void BM_OpenChangePost(benchmark::State& s) {
    openBench(s, "岗位变动", [](db::Database& db) {
        // company() is already built by the time openBench calls this lambda, so the first
        // employee id is available.
        return new org::TfrmChangePost(db, org::TfrmChangePost::Move,
                                       company().org.employeeIds.front(), 3, 0);
    });
}
void BM_OpenPicker(benchmark::State& s) {
    openBench(s, "人员选择", [](db::Database& db) { return new widgets::TfrmEmpSel(db, 3, 0); });
}
void BM_OpenTableDesign(benchmark::State& s) {
    openBench(s, "考核表设计", [](db::Database& db) { return new appraisal::TfrmTableDes(db); });
}
void BM_OpenPayManagement(benchmark::State& s) {
    openBench(s, "绩效工资管理",
              [](db::Database& db) { return new pay::TfrmExamPayMag(db, 0, 3); });
}
void BM_OpenUnitCompare(benchmark::State& s) {
    openBench(s, "组织机构考核结果对比分析",
              [](db::Database& db) { return new analysis::TQ_frmOgnCompare(db, kGlobal); });
}
void BM_OpenEmployeeCompare(benchmark::State& s) {
    openBench(s, "员工考核结果对比分析",
              [](db::Database& db) { return new analysis::TQ_frmEmpCompare(db, kGlobal); });
}
void BM_OpenUnitCount(benchmark::State& s) {
    openBench(s, "组织机构考核结果统计分析",
              [](db::Database& db) { return new analysis::TQ_frmOgnCount(db, kGlobal); });
}
void BM_OpenUnitCase(benchmark::State& s) {
    openBench(s, "组织机构考核结果分布情况",
              [](db::Database& db) { return new analysis::TQ_frmOgnCase(db, kGlobal); });
}
void BM_OpenEmployeeCase(benchmark::State& s) {
    openBench(s, "员工考核结果评价分布情况",
              [](db::Database& db) { return new analysis::TQ_frmEmpCase(db, kGlobal); });
}
void BM_OpenUnitSearch(benchmark::State& s) {
    openBench(s, "组织机构考核明细",
              [](db::Database& db) { return new analysis::TQ_frmOgnSearch(db, kGlobal); });
}
void BM_OpenKpiLibrary(benchmark::State& s) {
    openBench(s, "考核指标库管理", [](db::Database& db) { return new resources::TfrmKPI(db); });
}

// Each run types the person's name and then the unit's name into the staff window's tree search,
// starting from an empty field both times.
void BM_TreeSearch(benchmark::State& state) {
    Company& c = company();
    widgets::ScriptedPrompter quiet;
    org::TfrmEmpInfo w(*c.db, 3, 0);
    w.resize(1280, 800);
    w.show();
    QApplication::processEvents();
    widgets::PathTreeView* tree = w.tree();
    double worst = 0, total = 0, unit = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        tree->searchField()->clear();
        QApplication::processEvents();
        double whole = 0;
        // The slowest keystroke of each run is summed here and divided by the run count below. The
        // figure is therefore a mean of per-run maxima.
        worst += typeTimed(tree->searchField(), &w, c.personName, whole, g_treeWorstCpuMs);
        total += whole;
        tree->searchField()->clear();
        QApplication::processEvents();
        double unitWhole = 0;
        double unused = 0;
        // The unit typing only feeds a per-keystroke mean; its processor-time maximum goes to a
        // local that is then thrown away.
        typeTimed(tree->searchField(), &w, c.unitName, unitWhole, unused);
        // The whole time for the unit name is divided by its character count. For example, 40 ms
        // over 4 characters is 10 ms a keystroke.
        unit += unitWhole / c.unitName.size();
        ++n;
    }
    g_treeWorstMs = worst / n;
    g_treeTotalMs = total / n;
    g_treeUnitMs = unit / n;
    // Read after the last typing of the last run.
    g_treeMatches = tree->matchCount();
    state.counters["worst_key_ms"] = worst / n;
    state.counters["name_ms"] = total / n;
}

// The same name typing as the tree search, but in the picker, measured until its list of matches
// has painted.
void BM_PickerSearch(benchmark::State& state) {
    Company& c = company();
    widgets::ScriptedPrompter quiet;
    widgets::TfrmEmpSel picker(*c.db, 3, 0);
    picker.resize(900, 560);
    picker.show();
    QApplication::processEvents();
    double worst = 0, total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        picker.searchField()->clear();
        QApplication::processEvents();
        double whole = 0;
        worst += typeTimed(picker.searchField(), &picker, c.personName, whole, g_pickerWorstCpuMs);
        total += whole;
        ++n;
    }
    g_pickerWorstMs = worst / n;
    g_pickerTotalMs = total / n;
    // The picker's row count after the full name was typed, printed beside its times.
    g_pickerRows = picker.model()->rowCount();
    state.counters["worst_key_ms"] = worst / n;
    state.counters["name_ms"] = total / n;
}

// The search operation alone for the first character of the name (the keystroke with the most
// matches), beside the floor: one bare prepared statement over the same rows, no count, no
// scope, no post.
double g_opMs = 0, g_floorMs = 0;
// Searches for the name's first character alone, capped at 500 rows. found.total is reported as
// the match count.
void BM_FindPeopleOp(benchmark::State& state) {
    Company& c = company();
    const QString first = c.personName.left(1);
    int total = 0;
    for (auto _ : state) {
        const auto found = org::FindPeople(*c.db, first, org::ScopeReach::everything(),
                                           org::PeopleFields::NameAndNumber, 500);
        total = found.total;
        // Touching the row data keeps the compiler from dropping the search result as unused.
        benchmark::DoNotOptimize(found.rows.data());
    }
    state.counters["matches"] = total;
}
// The query is prepared once, outside the loop. Each iteration only binds the pattern, executes
// and walks the rows.
void BM_FindPeopleFloor(benchmark::State& state) {
    Company& c = company();
    // With the first character of the name as the search text, the pattern is that character
    // between two % wildcards, so LIKE matches it anywhere in the name.
    const QString pattern = QStringLiteral("%") + c.personName.left(1) + QStringLiteral("%");
    QSqlQuery q(c.db->qt());
    q.prepare(QStringLiteral("select E_ID,E_Name,E_Num,E_Dpt,E_Post from Employee where E_Name "
                             "like ? order by E_Num limit 500"));
    for (auto _ : state) {
        q.addBindValue(pattern);
        q.exec();
        int n = 0;
        while (q.next()) ++n;
        benchmark::DoNotOptimize(n);
    }
}

// Window openings run a fixed five times each. The two query benchmarks use MinTime instead, so
// the library picks how many iterations fill half a second.
constexpr int kOpens = 5;
BENCHMARK(BM_OpenStaffWindow)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenOrgWindow)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenRightsWindow)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenChangePost)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenPicker)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenTableDesign)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenPayManagement)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenUnitCompare)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenEmployeeCompare)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenUnitCount)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenUnitCase)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenEmployeeCase)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenUnitSearch)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_OpenKpiLibrary)->Unit(benchmark::kMillisecond)->Iterations(kOpens);
BENCHMARK(BM_FindPeopleOp)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FindPeopleFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TreeSearch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickerSearch)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before QApplication is constructed. A value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any benchmark constructs a widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments that Google Benchmark does not recognise end the program with status 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double slowest = 0;
    // Prints each window's mean opening time and keeps the largest for the verdict below.
    for (const auto& [name, ms] : g_openMs) {
        std::printf("open %s: %.1f ms\n", name.c_str(), ms);
        slowest = std::max(slowest, ms);
    }
    // company() here only returns the fixture already built, because a non-empty map means at
    // least one opening benchmark ran.
    if (!g_openMs.empty())
        std::printf("slowest tree window opens in %.1f ms (%d nodes); under 0.5 s: %s\n", slowest,
                    company().nodes, slowest < 500 ? "yes" : "NO");
    // Printed only if the tree search ran. The verdict compares the mean slowest keystroke with
    // 100 ms.
    if (g_treeTotalMs > 0)
        std::printf(
            "tree search for a name: slowest keystroke %.1f ms (at most %.1f ms processor), the whole "
            "name %.1f ms (%d match); a unit name %.1f ms a keystroke; under 100 ms: %s\n",
            g_treeWorstMs, g_treeWorstCpuMs, g_treeTotalMs, g_treeMatches, g_treeUnitMs,
            g_treeWorstMs < 100 ? "yes" : "NO");
    // The picker line has the same shape as the tree line, with the picker's row count in place of
    // the match count.
    if (g_pickerTotalMs > 0)
        std::printf(
            "picker search for a name: slowest keystroke %.1f ms (at most %.1f ms processor), the whole "
            "name %.1f ms (%d rows); under 100 ms: %s\n",
            g_pickerWorstMs, g_pickerWorstCpuMs, g_pickerTotalMs, g_pickerRows, g_pickerWorstMs < 100 ? "yes" : "NO");
    return 0;
}
