#pragma once

#include "ratio_reporter.h"
#include "shell/theme.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

namespace brisqa::bench {

// The main of a widget benchmark that compares two of its runs: a QApplication (on the offscreen
// platform unless another is set) in the client's look (resources, palette and stylesheet), the
// benchmarks, then "<what>: <ratio>x (<target>)" for the
// CPU times of `numerator` over `denominator`.
inline int widgetRatioMain(int argc, char **argv, const char *numerator, const char *denominator,
    const char *what, const char *target)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    initResources();
    theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatio(reporter, numerator, denominator, what, target);
    return 0;
}

} // namespace brisqa::bench
