#!/usr/bin/env bash
# Configures and builds everything (instrument, VST3, standalone, tests, tools).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
# Let checkouts in different folders share compiled objects through ccache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${KELVO_JOBS:-$(nproc)}"
