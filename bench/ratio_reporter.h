#pragma once

#include <benchmark/benchmark.h>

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

} // namespace brisqa::bench
