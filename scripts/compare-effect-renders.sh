#!/usr/bin/env bash
# Compares what the effect engines render now with what commit BASE rendered:
# builds BASE's Tools/effect-render in a temporary folder, renders every
# (type, device, mode) row of `Tools/benchmark --effects` with both, once with
# every knob at 50 and once with a knob moving, and prints per render the
# residual RMS relative to the render's RMS in dB, worst first, then the worst
# figure overall. Exits 1 when a render is above the bar (default -60 dB).
#
#     scripts/compare-effect-renders.sh BASE [BAR_DB]
#
# Input is one second of stereo noise at 48 kHz. The moving render sweeps knob
# A (B where A picks the engine) 0..100 and back, a new value every 64 samples.
# KELVO_COMPARE_DIR names the temporary folder (default: a new one under /tmp,
# removed afterwards); KELVO_JOBS the number of build and render jobs;
# KELVO_BUILD_DIR this checkout's build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
jobs="${KELVO_JOBS:-$(nproc)}"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: compare-effect-renders.sh BASE [BAR_DB]" >&2
    exit 2
fi
source "$root/scripts/compare-common.sh"
compare_resolve_base compare-effect-renders.sh "$1"
bar="${2:--60}"
if ! [[ "$bar" =~ ^-?[0-9]+([.][0-9]+)?$ ]]; then
    echo "compare-effect-renders.sh: BAR_DB must be a plain number, not '$bar'" >&2
    exit 2
fi

compare_prepare_work
compare_build_tool effect-render benchmark

echo "rendering ..." >&2
"$build/Tools/benchmark" --effects-list >"$work/rows"
export work
renderRow() {
    local index="$1" type="$2" device="$3" knob="$4" value="$5"
    local args=(--type "$type" --device "$device" --input noise --seconds 1 --rate 48000 --level 0.5)
    local letter
    for letter in A B C D E F G H I J K L M N O P; do
        if [ "$letter" = "$knob" ]; then args+=(--knob "$letter=$value"); else args+=(--knob "$letter=50"); fi
    done
    local moved=A
    [ "$knob" = A ] && moved=B
    local side bin
    for side in base new; do
        if [ "$side" = base ]; then bin="$work/base-build/Tools/effect-render"; else bin="$EFFECT_RENDER"; fi
        "$bin" "${args[@]}" --out "$work/$side-out/$index.still.wav" --summary "$work/$side-out/$index.still.json" >/dev/null
        "$bin" "${args[@]}" --move-knob "$moved" --block 64 \
            --out "$work/$side-out/$index.moving.wav" --summary "$work/$side-out/$index.moving.json" >/dev/null
    done
}
export -f renderRow
export EFFECT_RENDER="$build/Tools/effect-render"
cut -d' ' -f1-5 "$work/rows" | xargs -P "$jobs" -L 1 bash -c 'renderRow "$@"' _

echo "against $(git -C "$root" log -1 --format='%h %s' "$base")"
python3 - "$work" "$bar" <<'PY'
import math, struct, sys
work, bar = sys.argv[1], float(sys.argv[2])

def samples(path):
    data = open(path, 'rb').read()
    pos = 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if tag == b'data':
            body = data[pos + 8:pos + 8 + size]
            return struct.unpack('<%df' % (len(body) // 4), body)
        pos += 8 + size + (size & 1)
    raise SystemExit('no data chunk in ' + path)

rows = [line.rstrip('\n').split(' ', 5) for line in open(work + '/rows')]
results = []
for index, _, _, _, _, label in rows:
    for kind in ('still', 'moving'):
        a = samples('%s/base-out/%s.%s.wav' % (work, index, kind))
        b = samples('%s/new-out/%s.%s.wav' % (work, index, kind))
        if len(a) != len(b):
            raise SystemExit('%s %s: lengths differ' % (label, kind))
        ref = sum(x * x for x in a)
        res = sum((x - y) ** 2 for x, y in zip(a, b))
        if res == 0.0:
            db = -math.inf
        elif ref == 0.0:
            db = math.inf
        else:
            db = 10.0 * math.log10(res / ref)
        peak = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
        results.append((db, label, kind, peak))
results.sort(key=lambda r: -r[0])
print('| row | knobs | residual dB | largest difference |\n|---|---|---:|---:|')
for db, label, kind, peak in results:
    print('| %s | %s | %s | %.3g |' % (label, 'moving' if kind == 'moving' else 'at 50', 'identical' if db == -math.inf else '%.1f' % db, peak))
worst = results[0]
over = [r for r in results if r[0] > bar]
print('\n%d renders; worst %s (%s, %s); %d above %.0f dB' % (len(results), 'identical' if worst[0] == -math.inf else '%.1f dB' % worst[0], worst[1], worst[2], len(over), bar))
sys.exit(1 if over else 0)
PY
