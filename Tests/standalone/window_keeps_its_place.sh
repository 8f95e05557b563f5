#!/usr/bin/env bash
# The standalone program started and quit RUNS times (20 by default) with one
# fresh home folder, under a private X server with a window manager: the
# position saved at each quit is where the next start shows the window (the
# window manager's frame, as xwininfo and _NET_FRAME_EXTENTS give it), so the
# window stays where it was; it stays there when moved, and a saved position
# beyond the screen brings the window back inside the work area.
# Usage: window_keeps_its_place.sh PROGRAM [RUNS]
set -u
program="${1:?usage: window_keeps_its_place.sh PROGRAM [RUNS]}"
runs="${2:-20}"
here="$(cd "$(dirname "$0")" && pwd)"
settings_tool="$here/settings_file.py"
. "$here/fresh_home.sh"
app_pid=""
trap '[ -n "$app_pid" ] && kill -9 $app_pid 2>/dev/null; rm -rf "$workdir"' EXIT

xprop -root _NET_WORKAREA 2>/dev/null | grep -q " = " \
    || { echo "FAIL: no work area from a window manager on ${DISPLAY:-no display}"; exit 1; }
read -r wa_left wa_top wa_width wa_height < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g' | awk '{print $1, $2, $3, $4}')

failures=0
fail () { echo "FAIL: $*"; failures=$((failures + 1)); }

main_window_id () {
    xwininfo -root -tree 2>/dev/null | grep '"Kelvo Vorrel": ("Kelvo Vorrel"' | awk '{print $1}' | while read -r id; do
        if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then echo "$id"; break; fi
    done
}

# "x y width height" of the window with its frame, as the display has it.
framed_geometry () {
    local info x y w h fl fr ft fb
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    x=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}'); y=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
    w=$(echo "$info" | awk '/Width:/ {print $2}'); h=$(echo "$info" | awk '/Height:/ {print $2}')
    read -r fl fr ft fb < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep " = " | sed 's/.*= //; s/,/ /g')
    [ -n "${fb:-}" ] || return 1
    echo "$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))"
}

# Starts the program and waits for its window, framed and still for 0.5 s;
# sets window_id and geometry.
start_and_settle () {
    "$program" >"$workdir/app.log" 2>&1 &
    app_pid=$!
    window_id=""
    for _ in $(seq 300); do
        window_id=$(main_window_id)
        [ -n "$window_id" ] && break
        kill -0 $app_pid 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$window_id" ] || return 1
    local last="" same=0
    geometry=""
    for _ in $(seq 150); do
        geometry=$(framed_geometry "$window_id") || geometry=""
        if [ -n "$geometry" ] && [ "$geometry" = "$last" ]; then
            same=$((same + 1))
            [ $same -ge 5 ] && return 0
        else
            same=0; last="$geometry"
        fi
        sleep 0.1
    done
    return 1
}

quit_program () {
    kill -INT $app_pid
    for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $app_pid 2>/dev/null; then
        kill -9 $app_pid; wait $app_pid 2>/dev/null; app_pid=""; return 99
    fi
    wait $app_pid; local rc=$?
    app_pid=""
    return $rc
}

saved_position () {
    echo "$(python3 "$settings_tool" value "$settings" windowX) $(python3 "$settings_tool" value "$settings" windowY)"
}

inside_work_area () {
    local x y w h
    read -r x y w h <<<"$1"
    [ "$x" -ge "$wa_left" ] && [ "$y" -ge "$wa_top" ] && [ $((x + w)) -le $((wa_left + wa_width)) ] \
        && [ $((y + h)) -le $((wa_top + wa_height)) ]
}

# 1. RUNS starts in a row: each shows the frame where the last quit saved it.
first=""
for run in $(seq "$runs"); do
    if ! start_and_settle; then fail "start $run: no settled main window"; cat "$workdir/app.log"; break; fi
    read -r x y _ _ <<<"$geometry"
    quit_program || fail "start $run: the program did not quit cleanly"
    saved=$(saved_position)
    echo "start $run: window frame at $x,$y, saved $saved"
    [ -z "$first" ] && first="$x $y"
    [ "$x $y" = "$first" ] || fail "start $run: the window is at $x,$y, not at $first where it first was"
    [ "$saved" = "$x $y" ] || fail "start $run: saved $saved for a window at $x,$y"
done

# 2. Moved, the window comes back where it was moved to.
if start_and_settle; then
    target_x=$((wa_left + 37)); target_y=$((wa_top + 23))
    wmctrl -i -r "$window_id" -e "0,$target_x,$target_y,-1,-1"
    sleep 1
    read -r x y _ _ <<<"$(framed_geometry "$window_id")"
    quit_program || fail "the moved window's program did not quit cleanly"
    if start_and_settle; then
        read -r x2 y2 _ _ <<<"$geometry"
        [ "$x2 $y2" = "$x $y" ] || fail "moved to $x,$y, the window came back at $x2,$y2"
        quit_program || fail "the program did not quit cleanly after the move"
    else
        fail "no main window after the move"
    fi
else
    fail "no main window to move"
fi

# 3. A saved position beyond the screen brings the window back inside the work area.
for position in "9000 7000" "-5000 -4000" "$((wa_left + wa_width - 100)) $((wa_top + wa_height - 60))"; do
    read -r px py <<<"$position"
    python3 "$settings_tool" set-value "$settings" windowX "$px"
    python3 "$settings_tool" set-value "$settings" windowY "$py"
    if start_and_settle; then
        inside_work_area "$geometry" || fail "saved at $px,$py, the window stands at $geometry, not inside the work area"
        quit_program || fail "the program did not quit cleanly after a start at $px,$py"
    else
        fail "no main window for a saved position of $px,$py"
    fi
done

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "window: $runs starts at $first, a moved window and three saved positions off the screen all as expected"
