#!/usr/bin/env bash
# Starts the standalone program under a private X server, waits for its main
# window, then asks it to quit (SIGINT is JUCE's quit request on Linux) and
# checks that it exits cleanly.
set -u
program="$1"
workdir=$(mktemp -d)
export HOME="$workdir/home"
mkdir -p "$HOME"
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$workdir"' EXIT

display=":$(( (RANDOM % 400) + 100 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$program" >"$workdir/app.log" 2>&1 &
app_pid=$!
found=0
for _ in $(seq 200); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Kelvo Vorrel"'; then found=1; break; fi
    kill -0 $app_pid 2>/dev/null || break
    sleep 0.1
done
if [ $found -ne 1 ]; then
    echo "no window titled Kelvo Vorrel appeared"; cat "$workdir/app.log"
    kill -9 $app_pid 2>/dev/null; exit 1
fi
sleep 1
kill -INT $app_pid
for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $app_pid 2>/dev/null; then
    echo "program did not quit when asked"; kill -9 $app_pid; exit 1
fi
wait $app_pid
rc=$?
if [ $rc -ne 0 ]; then echo "program exited with $rc"; cat "$workdir/app.log"; exit 1; fi
echo "standalone started, showed its window and quit cleanly"
