#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace brisqa::bench {

// Keeps the time of each benchmark, by function name, so that main can print their ratios. CPU time by default,
// not wall time: the machines that run this are shared, and waiting for a core is no cost of
// ours. Wall time where part of the work runs on threads the benchmark does not measure.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    enum class Clock { Cpu, Wall };
    explicit RatioReporter(Clock clock = Clock::Cpu) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = m_clock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;

private:
    Clock m_clock;
};

// Prints "<what>: 1.23x (<target>)", the time of `numerator` over that of `denominator`, when
// both ran.
inline void printRatio(const RatioReporter &reporter, const std::string &numerator, const std::string &denominator,
                       const char *what, const char *target)
{
    const auto top = reporter.times.find(numerator);
    const auto bottom = reporter.times.find(denominator);
    if (top != reporter.times.end() && bottom != reporter.times.end() && bottom->second > 0)
        std::printf("%s: %.2fx (%s)\n", what, top->second / bottom->second, target);
}

} // namespace brisqa::bench
