// Loading a 5,000-node organization tree (from the organization generator): the whole table in one query, built in memory
// (LoadOrgTree), against reading each node's children with a query of their own, as the
// tree used to be read. The floor is the bare read of the same rows by one prepared
// statement in one transaction, with nothing built.
//
//   bench_org_tree_load --benchmark_min_time=0.2
//
// The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "db/Database.h"
#include "setup/OrgGenerator.h"
#include "db/Schema.h"
#include "org/PathTree.h"

using namespace zelta;

namespace {

struct BenchDb {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
    int nodes = 0;
};

// 1,250 units over four levels with three posts each: 5,000 nodes under the root, written by
// the organization generator. Nobody is placed: loading the tree reads SysTree alone.
BenchDb& benchDb() {
    static BenchDb* b = [] {
        auto* d = new BenchDb;
        d->db = db::Database::createSqlite(d->dir.filePath(QStringLiteral("tree.db")), QStringLiteral("bench"));
        db::schema::create(*d->db);
        setup::OrgGeneratorParams params;
        params.units = 1250;
        params.levels = 4;
        params.minPostsPerUnit = 3;
        params.maxPostsPerUnit = 3;
        params.employees = 0;
        setup::generateOrganization(*d->db, params);
        d->nodes = d->db->scalar(QStringLiteral("select count(*) from SysTree")).toInt();
        return d;
    }();
    return *b;
}

int countNodes(const org::TreeNode& n) {
    int c = 1;
    for (const org::TreeNode& k : n.children) c += countNodes(k);
    return c;
}

// The former reading: one query per node for its children, each on a query of its own.
void addChildrenPerNode(db::Database& db, org::TreeNode& n) {
    for (const db::Row& r : db.select(QStringLiteral("select * from SysTree where ST_Parent=? order by ST_Order"),
                                      {n.path})) {
        org::TreeNode c;
        c.id = r.id(QStringLiteral("ST_ID"));
        c.idClass = r.integer(QStringLiteral("ST_IDClass"));
        c.path = r.text(QStringLiteral("ST_Path"));
        c.parentPath = r.text(QStringLiteral("ST_Parent"));
        c.level = r.integer(QStringLiteral("ST_NowLevel"));
        c.text = r.text(QStringLiteral("ST_Info"));
        addChildrenPerNode(db, c);
        n.children.push_back(std::move(c));
    }
}

void BM_LoadTree_OneQuery(benchmark::State& state) {
    BenchDb& b = benchDb();
    for (auto _ : state) {
        const auto tree = org::LoadOrgTree(*b.db, 0, true);
        if (!tree.root || countNodes(*tree.root) != b.nodes) state.SkipWithError("tree incomplete");
        benchmark::DoNotOptimize(tree.root->children.size());
    }
    state.counters["nodes"] = b.nodes;
}

void BM_LoadTree_PerNode(benchmark::State& state) {
    BenchDb& b = benchDb();
    for (auto _ : state) {
        const auto r = b.db->selectOne(QStringLiteral("select * from SysTree where ST_IDClass=0"));
        org::TreeNode root;
        root.id = r->id(QStringLiteral("ST_ID"));
        root.path = r->text(QStringLiteral("ST_Path"));
        addChildrenPerNode(*b.db, root);
        if (countNodes(root) != b.nodes) state.SkipWithError("tree incomplete");
        benchmark::DoNotOptimize(root.children.size());
    }
    state.counters["nodes"] = b.nodes;
}

void BM_LoadTree_Floor(benchmark::State& state) {
    BenchDb& b = benchDb();
    for (auto _ : state) {
        b.db->begin();
        QSqlQuery q(b.db->qt());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select ST_ID,ST_Parent,ST_Info,ST_IDClass,ST_Path,ST_NowLevel from SysTree "
                                 "order by ST_Order"));
        q.exec();
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < 6; ++c) benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        q.finish();
        b.db->commit();
        if (rows != b.nodes) state.SkipWithError("rows missing");
    }
    state.counters["nodes"] = b.nodes;
}

BENCHMARK(BM_LoadTree_OneQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTree_PerNode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTree_Floor)->Unit(benchmark::kMillisecond);

// Prints the console table and, at the end, the ratios that matter.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) ms_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double one = ms_["BM_LoadTree_OneQuery"], per = ms_["BM_LoadTree_PerNode"],
                     floor = ms_["BM_LoadTree_Floor"];
        if (one > 0 && per > 0)
            std::printf("per-node reading / one query: %.1fx (one query must be at least 10x faster)\n", per / one);
        if (one > 0 && floor > 0) std::printf("one query / floor: %.2fx\n", one / floor);
    }

private:
    std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
