#!/usr/bin/env bash
# Counts the instructions the voice engines execute per voice and sample: runs
# every voice scenario of Tools/benchmark under callgrind, counting only the
# measured blocks (not the set-up or the warm-up), and prints one line each.
#
#     scripts/instructions.sh [SECONDS]      (default 0.5 s of audio per scenario)
#     scripts/instructions.sh --effects [SECONDS]   (default 0.1 s of noise per row)
#
# --effects counts the effect slots instead: every (type, device, mode) row of
# `Tools/benchmark --effects`, one slot fed stereo noise with knobs at 50,
# counting only the measured samples after the slot has settled, and prints
# the instructions per stereo sample of each row and their median. Rows run
# KELVO_JOBS at a time; KELVO_ROWS, an extended regular expression, keeps only
# the rows whose label it matches (e.g. KELVO_ROWS='^(5 Chorus|4 Flanger),').
#
# Installs valgrind from Debian when it is missing; builds the benchmark first.
# KELVO_BUILD_DIR picks another build folder, KELVO_JOBS the number of jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
mode=voices
if [ "${1:-}" = "--effects" ]; then
    mode=effects
    shift
fi
if [ "$mode" = effects ]; then seconds="${1:-0.1}"; else seconds="${1:-0.5}"; fi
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

if [ "$mode" = effects ]; then
    export build work seconds
    countRow() {
        local index="$1"
        local out="$work/callgrind.$index" log="$work/run.$index"
        valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*runMeasuredEffectSamples*' \
            "$build/Tools/benchmark" --effects-row "$index" --seconds "$seconds" >"$log" 2>"$log.err"
        local samples instructions label
        samples="$(sed -n 's/^measured stereo-samples \([0-9]*\)$/\1/p' "$log")"
        instructions="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" | head -n 1)"
        label="$(head -n 1 "$log")"
        if [ -z "$samples" ] || [ -z "$instructions" ]; then
            echo "instructions.sh: effect row $index did not run (see $log.err)" >&2
            cat "$log.err" >&2
            return 1
        fi
        awk -v k="$index" -v n="$label" -v i="$instructions" -v s="$samples" \
            'BEGIN { printf "%d\t%s\t%.0f\n", k, n, i / s }' >"$work/row.$index"
    }
    export -f countRow
    rows="$("$build/Tools/benchmark" --effects-list |
        awk -v pattern="${KELVO_ROWS:-}" '{ index_ = $1; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, ""); if (pattern == "" || $0 ~ pattern) print index_ }')"
    if [ -z "$rows" ]; then
        echo "instructions.sh: no effect row matches KELVO_ROWS='${KELVO_ROWS:-}'" >&2
        exit 2
    fi
    echo "$rows" | xargs -P "${KELVO_JOBS:-$(nproc)}" -I{} bash -c 'countRow "$@"' _ {}
    printf '| %s | %s |\n|---|---:|\n' "type, device" "instr / stereo sample"
    for index in $rows; do
        awk -F'\t' '{ printf "| %s | %s |\n", $2, $3 }' "$work/row.$index"
    done
    cat "$work"/row.* | cut -f3 | sort -n |
        awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                  printf "\nmedian over %d rows: %.0f instructions per stereo sample\n", NR, m }'
    exit 0
fi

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
