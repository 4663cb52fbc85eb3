// A backup of the benchmark organization's database file (10,000 employees in 500 units, a
// started project with an object for each of them and each unit) beside the floor: a plain
// copy of the file's bytes, which is neither consistent while the program writes nor checked.
//
//   bench_backup [--benchmark_filter=Backup]
//
// BM_Backup is what "zelta-admin backup" and the desktop do: the engine's copy of one
// committed state ("vacuum into"), then the integrity check and every rule of "check" on the
// copy. BM_BackupCopyOnly is the engine's copy alone, so the cost of the checks shows. With
// ZELTA_BENCH_KEEP set to a file name the generated database is kept there, to time the
// command line on it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "appraisal/Projects.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "setup/Backups.h"
#include "setup/OrgGenerator.h"
#include "setup/ShippedRows.h"

using namespace zelta;

namespace {

const QString kPassword = QStringLiteral("bench");

struct Company {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> db;
};

Company& company() {
    static Company* c = [] {
        auto* f = new Company;
        f->path = f->dir.filePath(QStringLiteral("org.db"));
        f->db = db::Database::createSqlite(f->path, kPassword);
        db::schema::create(*f->db);
        db::inTransaction(*f->db, [&] { setup::shipped::fillInitialRows(*f->db, QStringLiteral("基准公司")); });
        setup::generateOrganization(*f->db);
        appraisal::ProjectRow p = appraisal::NewProject(QDate(2026, 1, 1));
        p.name = QStringLiteral("年度考核");
        p.endTime = QDate(2026, 12, 31);
        const qint64 eif = appraisal::SaveProject(*f->db, p).id;
        if (!appraisal::StartProject(*f->db, eif)) throw std::runtime_error("start failed");
        const QString keep = qEnvironmentVariable("ZELTA_BENCH_KEEP");
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(f->path, keep);
        }
        std::printf("database file: %.1f MB\n", QFileInfo(f->path).size() / (1024.0 * 1024.0));
        return f;
    }();
    return *c;
}

void BM_Backup(benchmark::State& state) {
    Company& c = company();
    const QString dest = c.dir.filePath(QStringLiteral("backup.db"));
    for (auto _ : state) {
        const auto r = setup::backups::TakeBackup(*c.db, dest, setup::backups::Trigger::Manual, kPassword);
        if (!r.ok) throw std::runtime_error(r.message.toStdString());
        state.PauseTiming();
        QFile::remove(dest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupCopyOnly(benchmark::State& state) {
    Company& c = company();
    const QString dest = c.dir.filePath(QStringLiteral("vacuum.db"));
    for (auto _ : state) {
        c.db->exec(QStringLiteral("vacuum into ?"), {dest});
        state.PauseTiming();
        QFile::remove(dest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupCopyOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FileCopyFloor(benchmark::State& state) {
    Company& c = company();
    const QString dest = c.dir.filePath(QStringLiteral("plain.db"));
    for (auto _ : state) {
        if (!QFile::copy(c.path, dest)) throw std::runtime_error("copy failed");
        state.PauseTiming();
        QFile::remove(dest);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
