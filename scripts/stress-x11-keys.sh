#!/usr/bin/env bash
# Runs the computer-key tests on a private X server with a window manager
# RUNS times in a row while every core is kept busy, and stops at the first
# failure. Usage: scripts/stress-x11-keys.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  the build folder whose Tests/KelvoUiTests runs (default: build)
#   RUNS       how many runs in a row must pass (default: 50)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-50}"
tests="$build/Tests/KelvoUiTests"
[ -x "$tests" ] || { echo "no test program at $tests" >&2; exit 2; }

# A sanitizer build runs with the options and the libX11 preload that
# scripts/test-sanitized.sh gives its tests.
if grep -q '^KELVO_SANITIZE:.*=.*address' "$build/CMakeCache.txt" 2>/dev/null; then
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
    export LSAN_OPTIONS="suppressions=$root/Tests/sanitizers/lsan-suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    LD_PRELOAD="$(ldconfig -p | awk '/libX11\.so\.6 /{print $NF; exit}')"
    export LD_PRELOAD
fi

# One busy loop per core, each a child of this script, ended on the way out.
busy=()
cleanup () { for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done; }
trap cleanup EXIT
for _ in $(seq "$(nproc)"); do
    ( while :; do :; done ) &
    busy+=($!)
done

start=$(date +%s)
for i in $(seq "$runs"); do
    if ! xvfb-run -a -n 300 -s "-screen 0 1280x800x24" "$root/Tests/standalone/with_openbox.sh" \
        "$tests" --gtest_filter='VirtualKeyboardX11*' >"$build/stress-x11-keys.log" 2>&1; then
        echo "run $i of $runs failed after $(($(date +%s) - start)) s; see $build/stress-x11-keys.log"
        grep -E "FAILED|Failure|Which is|Expected|Actual" "$build/stress-x11-keys.log" | head -20
        exit 1
    fi
    echo "run $i passed"
done
echo "all $runs runs passed beside $(nproc) busy loops in $(($(date +%s) - start)) s"
