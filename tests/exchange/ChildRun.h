#pragma once

// Runs a piece of work in a forked child and reports what it cost there: the peak of its
// resident memory above what it started with, and its processor time. The child's address
// space and processor time are capped, so work that would take gigabytes or minutes ends
// the child (reported as a signal or a failed allocation) instead of burdening the machine.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <functional>

namespace zelta::exchange::test {

struct ChildRun {
    bool finished = false;  // the work returned (no signal, no failed allocation)
    int signal = 0;
    long peakKb = 0;        // peak resident memory above the start, in KiB
    double cpuSeconds = 0;  // user and system time of the work
    QByteArray output;      // what the work returned
};

namespace detail {

inline long procStatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace detail

// `addressMb` more megabytes of address space than the child starts with, `cpuLimit` seconds.
inline ChildRun runInChild(const std::function<QByteArray()>& work, long addressMb = 1024,
                           int cpuLimit = 30) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(fds[0]);
        // The peak so far is reset to what is resident now ("5" resets the high-water mark).
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        const long startKb = detail::procStatusKb("VmRSS:");
        const long sizeKb = detail::procStatusKb("VmSize:");
        const rlimit as{static_cast<rlim_t>((sizeKb + addressMb * 1024) * 1024),
                        static_cast<rlim_t>((sizeKb + addressMb * 1024) * 1024)};
        setrlimit(RLIMIT_AS, &as);
        const rlimit cpu{static_cast<rlim_t>(cpuLimit), static_cast<rlim_t>(cpuLimit)};
        setrlimit(RLIMIT_CPU, &cpu);
        const double started = detail::cpuSeconds();
        QByteArray out;
        try {
            out = work();
        } catch (...) {
            _exit(3);  // an allocation refused by the cap
        }
        const double used = detail::cpuSeconds() - started;
        const long peakKb = detail::procStatusKb("VmHWM:") - startKb;
        const QByteArray report =
            QByteArray::number(peakKb) + ' ' + QByteArray::number(used) + '\n' + out;
        qsizetype done = 0;
        while (done < report.size()) {
            const ssize_t n =
                write(fds[1], report.constData() + done, static_cast<size_t>(report.size() - done));
            if (n <= 0) break;
            done += n;
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray report;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    const qsizetype newline = report.indexOf('\n');
    const QList<QByteArray> figures = report.left(newline).split(' ');
    run.finished = true;
    run.peakKb = figures.value(0).toLong();
    run.cpuSeconds = figures.value(1).toDouble();
    run.output = report.mid(newline + 1);
    return run;
}

}  // namespace zelta::exchange::test
