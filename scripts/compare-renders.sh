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
source "$root/scripts/compare-common.sh"
compare_resolve_base compare-renders.sh "$1"

compare_prepare_work
compare_build_tool golden-render

echo "rendering ..." >&2
"$work/base-build/Tools/golden-render" --write "$work/base-out" >/dev/null &
basePid=$!
"$build/Tools/golden-render" --write "$work/new-out" >/dev/null
wait "$basePid"

echo "against $(git -C "$root" log -1 --format='%h %s' "$base")"
"$build/Tools/golden-render" --compare "$work/base-out" "$work/new-out"
