#!/usr/bin/env bash
# Compares what the voice path renders now with what commit BASE rendered: builds
# BASE in a temporary folder, renders every golden-render scenario with both, and
# prints per scenario the residual RMS relative to the scenario's RMS in dB and
# the largest sample difference.
#
#     scripts/compare-renders.sh BASE
#
# Both sides render with this checkout's Tools/golden-render, so that they play
# the same scenarios. KELVO_COMPARE_DIR names the temporary folder (default: a
# new one under /tmp, removed afterwards); KELVO_JOBS the number of build jobs;
# KELVO_BUILD_DIR this checkout's build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
jobs="${KELVO_JOBS:-$(nproc)}"

if [ $# -ne 1 ]; then
    echo "usage: compare-renders.sh BASE" >&2
    exit 2
fi
# The argument only ever reaches git as a revision to verify, never as an option.
if ! base="$(git -C "$root" rev-parse --verify --quiet --end-of-options "$1^{commit}")"; then
    echo "compare-renders.sh: '$1' is not a commit of this repository" >&2
    exit 2
fi

if [ -n "${KELVO_COMPARE_DIR:-}" ]; then
    work="$KELVO_COMPARE_DIR"
    mkdir -p -- "$work"
else
    work="$(mktemp -d)"
    trap 'rm -rf -- "$work"' EXIT
fi
src="$work/base-src"
rm -rf -- "$src" "$work/base-out" "$work/new-out"
mkdir -p -- "$src" "$work/base-out" "$work/new-out"

echo "building $base in $work ..." >&2
git -C "$root" archive --format=tar "$base" | tar -x -C "$src"
cp -- "$root/Tools/golden-render/main.cpp" "$src/Tools/golden-render/main.cpp"
(
    export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=true
    cmake -S "$src" -B "$work/base-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/base-build" --target golden-render --parallel "$jobs" >/dev/null
)
(
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target golden-render --parallel "$jobs" >/dev/null
)

echo "rendering ..." >&2
"$work/base-build/Tools/golden-render" --write "$work/base-out" >/dev/null &
basePid=$!
"$build/Tools/golden-render" --write "$work/new-out" >/dev/null
wait "$basePid"

echo "against $(git -C "$root" log -1 --format='%h %s' "$base")"
"$build/Tools/golden-render" --compare "$work/base-out" "$work/new-out"
