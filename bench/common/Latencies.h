#pragma once

#include <cstddef>
#include <vector>

namespace zelta::bench {

// The latencies of one kind of request, in milliseconds, as the load programs report them.
struct LatencySummary {
    std::size_t count = 0;
    double p50 = 0;
    double p99 = 0;
};

// The p-th quantile (0..1) by nearest rank; 0 for no values.
double percentile(std::vector<double> ms, double p);
LatencySummary summarize(std::vector<double> ms);
// One report line: "  <label> <count>  p50 <x> ms  p99 <y> ms".
void printLatencyLine(const char* label, const std::vector<double>& ms);

}  // namespace zelta::bench
