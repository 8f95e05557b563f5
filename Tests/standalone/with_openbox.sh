#!/usr/bin/env bash
# Runs a command on the current X display with the openbox window manager
# running, as on a desktop (title bars, maximise, close requests).
set -u
# A loaded machine can take seconds before the manager has settled, and its
# first connection can fail; it is started again until it publishes the work
# area, for up to 30 s.
wm_pid=""
for _ in $(seq 300); do
    if [ -z "$wm_pid" ] || ! kill -0 $wm_pid 2>/dev/null; then
        openbox --sm-disable >/dev/null 2>&1 &
        wm_pid=$!
    fi
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q " = " && break
    sleep 0.1
done
"$@"
rc=$?
kill $wm_pid 2>/dev/null
wait $wm_pid 2>/dev/null
exit $rc
