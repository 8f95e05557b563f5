#!/usr/bin/env bash
# Counts the instructions the voice engines execute per voice and sample: runs
# every voice scenario of Tools/benchmark under callgrind, counting only the
# measured blocks (not the set-up or the warm-up), and prints one line each.
#
#     scripts/instructions.sh [SECONDS]      (default 0.5 s of audio per scenario)
#
# Installs valgrind from Debian when it is missing; builds the benchmark first.
# KELVO_BUILD_DIR picks another build folder, KELVO_JOBS the number of jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
seconds="${1:-0.5}"
if ! [[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
    echo "instructions.sh: SECONDS must be a plain number, not '$seconds'" >&2
    exit 2
fi

if ! command -v valgrind >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y --no-install-recommends valgrind
fi

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target benchmark --parallel "${KELVO_JOBS:-$(nproc)}" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

printf '%-36s %8s %14s\n' "scenario" "voices" "instr/voice-sample"
"$build/Tools/benchmark" --list | while read -r index voices name; do
    [ "$voices" -gt 0 ] || continue
    out="$work/callgrind.$index"
    log="$work/run.$index"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*renderMeasuredBlocks*' \
        "$build/Tools/benchmark" --scenario "$index" --seconds "$seconds" >"$log" 2>"$log.err"
    voiceSamples="$(sed -n 's/^measured voice-samples \([0-9]*\)$/\1/p' "$log")"
    instructions="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" | head -n 1)"
    if [ -z "$voiceSamples" ] || [ -z "$instructions" ]; then
        echo "instructions.sh: scenario $index did not run (see $log.err)" >&2
        cat "$log.err" >&2
        exit 1
    fi
    awk -v n="$name" -v v="$voices" -v i="$instructions" -v s="$voiceSamples" \
        'BEGIN { printf "%-36s %8d %14.0f\n", n, v, i / s }'
done
