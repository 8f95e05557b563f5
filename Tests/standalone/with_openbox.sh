#!/usr/bin/env bash
# Runs a command on the current X display with the openbox window manager
# running, as on a desktop (title bars, maximise, close requests).
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
"$@"
rc=$?
kill $wm_pid 2>/dev/null
wait $wm_pid 2>/dev/null
exit $rc
