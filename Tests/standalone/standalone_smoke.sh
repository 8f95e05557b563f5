#!/usr/bin/env bash
# The standalone program as a user starts it, under a private X server with a
# window manager: the start-up splash (size by dots per inch, centred, its
# colours), the main window after it, a clean quit on SIGINT (JUCE's quit
# request on Linux) with the properties file written, power and effects
# switched on at start, a damaged properties file kept aside, a splash closed by the user ending the program without
# a main window, and a start without a splash when the splash cannot be made.
# The shipped program reads no test hooks, so the cases that hold the splash
# up or make it fail run the test program with start-up hooks, the same
# application with hooks from the environment.
set -u
program="$1"
hooked_program="${2:?usage: standalone_smoke.sh PROGRAM PROGRAM_WITH_STARTUP_HOOKS}"
here="$(cd "$(dirname "$0")" && pwd)"
settings_tool="$here/settings_file.py"
. "$here/fresh_home.sh"
trap 'rm -rf "$workdir"' EXIT

# CTest runs this under xvfb-run (a private server of 1600x1000) and
# with_openbox.sh (a window manager); the splash's centring needs the work area
# the manager publishes.
xprop -root _NET_WORKAREA 2>/dev/null | grep -q " = " \
    || { echo "FAIL: no work area from a window manager on ${DISPLAY:-no display}"; exit 1; }

failures=0
fail () { echo "FAIL: $*"; failures=$((failures + 1)); }

splash_line () { xwininfo -root -tree 2>/dev/null | grep '"KelvoStandaloneStartup"' | head -1; }
# The main window: titled "Kelvo Vorrel", not the splash, and mapped.
main_window_id () {
    xwininfo -root -tree 2>/dev/null | grep '"Kelvo Vorrel": ("Kelvo Vorrel"' | awk '{print $1}' | while read -r id; do
        if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then echo "$id"; break; fi
    done
}

start_program () {
    "$program" >"$workdir/app.log" 2>&1 &
    app_pid=$!
}

# The test program; the hooks come from the variables set before the call.
start_hooked_program () {
    "$hooked_program" >"$workdir/app.log" 2>&1 &
    app_pid=$!
}

wait_for_main_window () {
    for _ in $(seq 300); do
        [ -n "$(main_window_id)" ] && return 0
        kill -0 $app_pid 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

quit_program () {
    kill -INT $app_pid
    for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $app_pid 2>/dev/null; then
        kill -9 $app_pid; wait $app_pid 2>/dev/null; return 99
    fi
    wait $app_pid
}

check_settings_keys () {
    [ -f "$settings" ] || { fail "$1: no properties file at $settings"; return; }
    keys=$(python3 "$settings_tool" keys "$settings") || { fail "$1: properties file is not XML"; return; }
    for key in audioSetup shouldMuteInput filterState windowX windowY; do
        echo "$keys" | grep -qx "$key" || fail "$1: key $key missing from the properties file"
    done
}

# 1. Start (default 96 dots per inch), see the splash, then the main window; quit.
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	96"
start_program
line=""
for _ in $(seq 300); do line=$(splash_line); [ -n "$line" ] && break; sleep 0.01; done
[ -n "$line" ] || fail "no splash appeared"
if wait_for_main_window; then
    sleep 1
    quit_program; rc=$?
    [ $rc -eq 0 ] || { fail "program exited with $rc"; cat "$workdir/app.log"; }
    check_settings_keys "first start"
else
    fail "no main window appeared"; cat "$workdir/app.log"; kill -9 $app_pid 2>/dev/null
fi

# 2. A saved state with power and effects off starts with both on.
if [ -f "$settings" ]; then
    python3 "$settings_tool" set-param "$settings" power 0
    python3 "$settings_tool" set-param "$settings" effectsEnabled 0
    [ "$(python3 "$settings_tool" param "$settings" power)" = "0" ] || fail "could not prepare a state with power off"
    start_program
    if wait_for_main_window; then
        sleep 0.5
        quit_program || fail "second start did not quit cleanly"
        for id in power effectsEnabled; do
            value=$(python3 "$settings_tool" param "$settings" $id)
            case "$value" in 1|1.0) ;; *) fail "$id is $value after start, not 1" ;; esac
        done
    else
        fail "no main window on the second start"; kill -9 $app_pid 2>/dev/null
    fi
fi

# 2b. A damaged settings file (an attribute without quotes) is kept aside
# under a dated name, byte for byte, and a new one is written at quit.
if [ -f "$settings" ]; then
    sed -i '0,/ val="/s// val=/' "$settings"
    cp "$settings" "$workdir/damaged.settings"
    aside="$HOME/.Kelvo Vorrel/Kelvo Vorrel.damaged-$(date +%Y-%m-%d).settings"
    start_program
    if wait_for_main_window; then
        sleep 0.5
        quit_program || fail "start with a damaged settings file did not quit cleanly"
        cmp -s "$aside" "$workdir/damaged.settings" || fail "the damaged settings file was not kept as $aside"
        check_settings_keys "start with a damaged settings file"
    else
        fail "no main window with a damaged settings file"; kill -9 $app_pid 2>/dev/null
    fi
    rm -f "$aside"
fi

# 3. The splash at 96 and 120 dots per inch: size, centring in the work area, colours.
read -r wa_left wa_top wa_width wa_height < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,/ /g' | awk '{print $1, $2, $3, $4}')
for case in "96 360 140" "120 450 175"; do
    read -r dpi width height <<<"$case"
    xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
    KELVO_TEST_STARTUP_HOLD_MS=3000 start_hooked_program
    id=""
    for _ in $(seq 300); do
        line=$(splash_line); id=$(echo "$line" | awk '{print $1}')
        [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable && break
        id=""; sleep 0.01
    done
    if [ -z "$id" ]; then fail "no splash at $dpi dpi"; kill -9 $app_pid; wait $app_pid 2>/dev/null; continue; fi
    sleep 0.3
    info=$(xwininfo -id "$id")
    w=$(echo "$info" | awk '/Width:/ {print $2}'); h=$(echo "$info" | awk '/Height:/ {print $2}')
    x=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}'); y=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
    read -r fl fr ft fb < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    [ "$w" = "$width" ] && [ "$h" = "$height" ] || fail "splash is ${w}x${h} at $dpi dpi, not ${width}x${height}"
    # The framed window's corner where the centring puts it.
    want_x=$(( (wa_left + wa_width - width + wa_left) / 2 )); want_y=$(( (wa_top + wa_height - height + wa_top) / 2 ))
    [ $((x - fl)) -eq $want_x ] && [ $((y - ft)) -eq $want_y ] \
        || fail "splash at $((x - fl)),$((y - ft)) at $dpi dpi, not centred at $want_x,$want_y"
    import -window root "$workdir/splash-$dpi.png"
    [ -n "${KELVO_SCREENSHOT_DIR:-}" ] && cp "$workdir/splash-$dpi.png" "$KELVO_SCREENSHOT_DIR/"
    bg=$(convert "$workdir/splash-$dpi.png" -format "%[pixel:p{$((x + 4)),$((y + 4))}]" info:)
    [ "$bg" = "srgb(25,30,33)" ] || fail "splash background is $bg at $dpi dpi"
    inked=$(convert "$workdir/splash-$dpi.png" -crop "${width}x20+${x}+$((y + height / 2 - 10))" +repage \
        -fill black +opaque "rgb(220,225,228)" -format "%[fx:mean*w*h]" info: | cut -d. -f1)
    [ "${inked:-0}" -gt 5 ] || fail "no text in rgb(220,225,228) across the splash's middle at $dpi dpi"
    wait_for_main_window || fail "no main window after the splash at $dpi dpi"
    quit_program || fail "program did not quit cleanly after the $dpi dpi splash"
done
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	96"

# 4. The user closes the splash: the program ends with 0, no main window ever
#    shows, and the properties file is written.
rm -f "$settings"
KELVO_TEST_STARTUP_HOLD_MS=3000 start_hooked_program
id=""
for _ in $(seq 300); do
    id=$(splash_line | awk '{print $1}')
    [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable && break
    id=""; sleep 0.01
done
if [ -n "$id" ]; then
    wmctrl -i -c "$id"
    shown=0
    for _ in $(seq 150); do
        [ -n "$(main_window_id)" ] && shown=1
        kill -0 $app_pid 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 $app_pid 2>/dev/null; then fail "program still runs after its splash was closed"; kill -9 $app_pid; fi
    wait $app_pid; rc=$?
    [ $rc -eq 0 ] || fail "program exited with $rc after its splash was closed"
    [ $shown -eq 0 ] || fail "the main window showed after the splash was closed"
    check_settings_keys "closed splash"
else
    fail "no splash to close"; kill -9 $app_pid 2>/dev/null; wait $app_pid 2>/dev/null
fi

# 5. A splash that cannot be made: the program starts normally.
for fault in thread display; do
    KELVO_TEST_SPLASH_FAULT=$fault start_hooked_program
    if wait_for_main_window; then
        [ -z "$(splash_line)" ] || fail "a splash showed with the $fault fault"
        quit_program || fail "program did not quit cleanly with the $fault fault"
    else
        fail "no main window with the $fault fault"; cat "$workdir/app.log"; kill -9 $app_pid 2>/dev/null
    fi
done

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "standalone: splash, main window, saved settings, power and effects, damaged settings, closed splash and splash faults all as expected"
