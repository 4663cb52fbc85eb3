/*
 * Summarizes latencies by sorting a copy of the milliseconds, then taking the value at rank
 * p·(n−1) rounded to the nearest index. summarize takes p50 and p99 from one sort.
 */
#include "common/Latencies.h"

#include <algorithm>
#include <cstdio>

namespace zelta::bench {

namespace {

// With five values and p = 0.99: 0.99·4 + 0.5 = 4.46, so index 4, the largest. p is clamped to
// 0..1. Empty input gives 0.
double sortedPercentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1) + 0.5;
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(at))];
}

}  // namespace

double percentile(std::vector<double> ms, double p) {
    std::sort(ms.begin(), ms.end());
    return sortedPercentile(ms, p);
}

LatencySummary summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.size(), sortedPercentile(ms, 0.50), sortedPercentile(ms, 0.99)};
}

void printLatencyLine(const char* label, const std::vector<double>& ms) {
    const LatencySummary s = summarize(ms);
    std::printf("  %-11s %7zu  p50 %7.1f ms  p99 %7.1f ms\n", label, s.count, s.p50, s.p99);
}

}  // namespace zelta::bench
