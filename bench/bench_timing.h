// Timing helpers shared by the benchmarks: wall time or processor time since
// a start, the median of a set of runs, and a failure that ends the program
// with a message.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

// Seconds of wall time since start.
inline double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds this process has used since start (a reading of
// std::clock): unlike wall time, no other process's turn on the processor
// counts, so a loaded machine does not inflate it.
inline double processor_seconds_since(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The median of values (the mean of the middle two for an even count); values must not be empty.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Prints "program: what" on standard error and exits with status 1.
[[noreturn]] inline void fail_benchmark(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s\n", program, what);
    std::exit(1);
}
