#!/usr/bin/env bash
# Builds the tests with sanitizers in a build folder of their own and runs them.
#   scripts/test-sanitized.sh address,undefined   whole suite under ASan + UBSan (build-asan)
#   scripts/test-sanitized.sh thread              tests labelled "threaded" (the plug-in host tests
#                                                 among them) under TSan (build-tsan); with
#                                                 KELVO_TSAN_WHOLE_SUITE=1 every test
# KELVO_JOBS limits the build's parallel jobs, as for scripts/build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:?usage: test-sanitized.sh address,undefined|thread}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
jobs="${KELVO_JOBS:-$(nproc)}"
suppressions="$root/Tests/sanitizers"

case "$kind" in
    address,undefined)
        build="${KELVO_ASAN_BUILD_DIR:-$root/build-asan}"
        # clang, so that this build also holds the plug-in state fuzz target
        # (libFuzzer over the instrument library compiled here).
        compilers=()
        if command -v clang++ >/dev/null && command -v clang >/dev/null; then
            compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        fi
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
            -DKELVO_SANITIZE=address,undefined >/dev/null
        cmake --build "$build" --parallel "$jobs"
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0"
        export LSAN_OPTIONS="suppressions=$suppressions/lsan-suppressions.txt:print_suppressions=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        # The effect catalogue's noise cases run 1 s each here instead of 6.
        export KELVO_CATALOGUE_NOISE_SECONDS=1
        # The framework opens libX11 itself and closes it at exit, which leaves
        # libX11's own allocations without a module to name them by. Loaded
        # from the start, libX11 stays mapped, so they keep its name and the
        # suppression above (libX11 only) can find them.
        x11="$(ldconfig -p | awk '/libX11\.so\.6 /{print $NF; exit}')"
        cd "$build"
        # The factory bank's audition plays every sound several ways in one
        # test; under these sanitizers on a busy machine it takes up to
        # about 8 minutes, so a hung test is given longer here.
        LD_PRELOAD="${x11}" ctest --output-on-failure --parallel "$jobs" --timeout 1500
        ;;
    thread)
        build="${KELVO_TSAN_BUILD_DIR:-$root/build-tsan}"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_SANITIZE=thread >/dev/null
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan-suppressions.txt"
        if [ "${KELVO_TSAN_WHOLE_SUITE:-0}" = "1" ]; then
            # Everything, and every test (about 40 minutes on 15 cores).
            cmake --build "$build" --parallel "$jobs"
            cd "$build"
            ctest --output-on-failure --parallel "$jobs" --timeout 900
        else
            # Every layer's test program and the plug-in host test (with the
            # VST3 bundle it loads); only the tests labelled "threaded" run.
            cmake --build "$build" --parallel "$jobs" --target KelvoPlatformTests KelvoDspTests KelvoPresetsTests \
                KelvoProcessorTests KelvoUiTests KelvoPluginHostTest
            cd "$build"
            ctest --output-on-failure --parallel "$jobs" --timeout 900 -L threaded
        fi
        ;;
    *)
        echo "unknown sanitizer set: $kind (address,undefined or thread)" >&2
        exit 2
        ;;
esac
