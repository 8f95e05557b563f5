#!/usr/bin/env bash
# The standalone program's first start beside a JACK server, as a user has it:
# a fresh home folder, a JACK server on its dummy back end, and the program
# shows up as a JACK client whose two outputs play into the system playback
# ports, with no input ports, and without opening ALSA at all. Without a
# server the same first start plays on ALSA's default device. The server runs
# under a name of its own (JACK_DEFAULT_SERVER), so that tests side by side
# never share one, and is stopped at the end. Exit 77 (skipped) when jackd is
# not installed or does not start.
set -u
program="${1:?usage: standalone_on_jack.sh PROGRAM}"
# JACK keeps every client's socket in /dev/shm under the client's name alone,
# whatever the server: two such tests at once (or a JACK session of the user's)
# would take each other's "Kelvo Vorrel" and "lsp" clients. Where a mount
# namespace can be made, the test runs with a /dev/shm of its own.
if [ -z "${KELVO_JACK_TEST_SHM:-}" ] && command -v unshare >/dev/null && unshare --mount true 2>/dev/null; then
    exec env KELVO_JACK_TEST_SHM=private unshare --mount bash -c \
        'mount -t tmpfs -o size=512m,mode=1777 tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
fi
workdir=$(mktemp -d)
jack_pid=""
app_pid=""
cleanup () {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; fi
    rm -rf "$workdir"
}
trap cleanup EXIT

for tool in jackd jack_lsp xwininfo; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

failures=0
fail () { echo "FAIL: $*"; failures=$((failures + 1)); }

client="Kelvo Vorrel"
server="kelvo-test-$$-$RANDOM"
export JACK_DEFAULT_SERVER="$server"
# The server must not wait for a desktop session's device reservation.
export JACK_NO_AUDIO_RESERVATION=1

# A fresh home whose ALSA default device writes what it plays into a file: the
# file exists exactly when the program opened ALSA.
fresh_home () {
    export HOME="$workdir/$1"
    mkdir -p "$HOME"
    alsa_output="$HOME/alsa-output.raw"
    printf 'pcm.!default {\n    type file\n    slave.pcm "null"\n    file "%s"\n    format "raw"\n}\nctl.!default { type hw card 0 }\n' \
        "$alsa_output" >"$HOME/.asoundrc"
}

main_window_shown () {
    xwininfo -root -tree 2>/dev/null | grep '"Kelvo Vorrel": ("Kelvo Vorrel"' | awk '{print $1}' | while read -r id; do
        if xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; then echo "$id"; break; fi
    done | grep -q .
}

start_program () {
    "$program" >"$workdir/app-$1.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 300); do
        main_window_shown && return 0
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "$1: no main window appeared"
    cat "$workdir/app-$1.log"
    return 1
}

quit_program () {
    kill -INT "$app_pid"
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then
        fail "$1: the program did not quit"
        kill -9 "$app_pid"
    fi
    wait "$app_pid"
    rc=$?
    app_pid=""
    [ $rc -eq 0 ] || fail "$1: the program exited with $rc"
}

# "PORT -> CONNECTED PORT" for every connection the server knows of.
connections () {
    jack_lsp -c 2>/dev/null | awk '/^[^ \t]/ { port = $0; next } { sub(/^[ \t]+/, ""); print port " -> " $0 }'
}

# 1. A JACK server on the dummy back end (two capture and two playback ports).
jackd --no-realtime --timeout 10000 --name "$server" -d dummy -r 48000 -p 256 >"$workdir/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.1
done
if ! jack_lsp 2>/dev/null | grep -qx "system:playback_1"; then
    echo "SKIP: the JACK server did not start:"
    cat "$workdir/jackd.log"
    exit 77
fi

fresh_home first-start-on-jack
if start_program "on JACK"; then
    wanted="$client:out_1 -> system:playback_1
$client:out_2 -> system:playback_2"
    for _ in $(seq 100); do
        [ "$(connections | grep "^$client:" | sort)" = "$wanted" ] && break
        sleep 0.1
    done
    ports=$(jack_lsp 2>/dev/null | grep "^$client:" | sort)
    [ "$ports" = "$client:out_1
$client:out_2" ] || fail "on JACK: the client's ports are [$ports], not its two outputs alone"
    got=$(connections | grep "^$client:" | sort)
    [ "$got" = "$wanted" ] || fail "on JACK: the outputs connect as [$got], not to the system playback ports"
    [ -e "$alsa_output" ] && fail "on JACK: the program opened ALSA as well"
    quit_program "on JACK"
    [ $failures -eq 0 ] || { echo "--- the program's output:"; grep -v "^ALSA lib" "$workdir/app-on JACK.log"; }
    jack_lsp 2>/dev/null | grep -q "^$client:" && fail "on JACK: the client stays after the program quit"
fi

kill "$jack_pid" 2>/dev/null
wait "$jack_pid" 2>/dev/null
jack_pid=""

# 2. No server: the first start plays on ALSA's default device, as before.
fresh_home first-start-without-jack
if start_program "without JACK"; then
    for _ in $(seq 100); do
        [ -s "$alsa_output" ] && break
        sleep 0.1
    done
    size_then=$(stat -c %s "$alsa_output" 2>/dev/null || echo 0)
    sleep 0.5
    size_now=$(stat -c %s "$alsa_output" 2>/dev/null || echo 0)
    [ "$size_now" -gt "$size_then" ] || fail "without JACK: nothing plays on ALSA's default device ($size_then, then $size_now bytes)"
    quit_program "without JACK"
fi

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "standalone on JACK: a JACK client with both outputs on the system playback ports; on ALSA without a server"
