#!/usr/bin/env bash
# Runs one fuzz target as a test: its seed corpus once (a regression run), then fuzzing for a
# number of executions within a time limit. New inputs and any crashing input go to the work
# folder (in the build tree), never into the seed corpus. Fails on a finding or when the time
# limit came before the executions.
#   run_fuzz.sh <name> <executable> <seed corpus> <work folder> <time limit in seconds>
#               <executions> [libFuzzer option...]
set -u
name=$1 binary=$2 corpus=$3 work=$4 seconds=$5 least=$6
shift 6

# Leaks are not findings here (Qt keeps its globals until exit), as in the sanitizer tests.
# Allocations are the readers' main cost under ASan: no allocation stacks are kept and freed
# memory waits less long before reuse, which makes the runs about half again as fast. A
# finding is reported all the same; run its input again without these options for the
# allocation and free stacks.
export ASAN_OPTIONS="detect_leaks=0:malloc_context_size=0:quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

rm -rf "$work"
mkdir -p "$work/found" "$work/artifacts"
common=(-artifact_prefix="$work/artifacts/" -timeout=10 -rss_limit_mb=2560 "$@")

if ! "$binary" "${common[@]}" -runs=0 "$corpus" >"$work/seeds.log" 2>&1; then
    cat "$work/seeds.log"
    echo "fuzz $name: a seed of $corpus fails (see above)"
    exit 1
fi

started=$SECONDS
"$binary" "${common[@]}" -runs="$least" -max_total_time="$seconds" -print_final_stats=1 \
    "$work/found" "$corpus" >"$work/fuzz.log" 2>&1
status=$?
executions=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/fuzz.log" | tail -n 1)
findings=$(find "$work/artifacts" -type f | head -n 5)
if [ $status -ne 0 ] || [ -n "$findings" ]; then
    tail -n 60 "$work/fuzz.log"
    echo "fuzz $name: finding (exit status $status): ${findings:-see the log above}"
    exit 1
fi
if [ -z "$executions" ] || [ "$executions" -lt "$least" ]; then
    tail -n 20 "$work/fuzz.log"
    echo "fuzz $name: ${executions:-no} executions within ${seconds} s, fewer than $least"
    exit 1
fi
# ctest shows only a failed test's output: the line is kept for the run's summary too.
echo "fuzz $name: $executions executions in $((SECONDS - started)) s, no finding" | tee "$work/summary"
