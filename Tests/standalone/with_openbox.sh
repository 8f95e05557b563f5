#!/usr/bin/env bash
# Runs a command on the current X display with the openbox window manager
# running, as on a desktop (title bars, maximise, close requests).
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# A loaded machine can take seconds before the manager has settled.
for _ in $(seq 300); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q " = " && break
    sleep 0.1
done
"$@"
rc=$?
kill $wm_pid 2>/dev/null
wait $wm_pid 2>/dev/null
exit $rc
