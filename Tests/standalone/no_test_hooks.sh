#!/usr/bin/env bash
# Usage: no_test_hooks.sh SHIPPED... --control TEST_PROGRAM
# Fails when a shipped binary holds a "KELVO_TEST_" name (a test hook it could
# read from the user's environment), or when the control, a test program that
# does read such names, shows none: then the search itself finds nothing.
set -u
shipped=()
control=""
while [ $# -gt 0 ]; do
    case "$1" in
        --control) control="$2"; shift 2 ;;
        *) shipped+=("$1"); shift ;;
    esac
done
[ -n "$control" ] && [ ${#shipped[@]} -gt 0 ] || { echo "usage: $0 SHIPPED... --control TEST_PROGRAM"; exit 2; }
command -v strings >/dev/null || { echo "FAIL: strings is not installed"; exit 1; }

failures=0
if ! strings -a "$control" | grep -q 'KELVO_TEST_'; then
    echo "FAIL: the control $control shows no KELVO_TEST_ name"
    failures=$((failures + 1))
fi
for binary in "${shipped[@]}"; do
    [ -f "$binary" ] || { echo "FAIL: $binary is missing"; failures=$((failures + 1)); continue; }
    found=$(strings -a "$binary" | grep 'KELVO_TEST_' | sort -u)
    if [ -n "$found" ]; then
        echo "FAIL: $binary holds test hook names:"
        echo "$found"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
echo "no test hook names in ${#shipped[@]} shipped binaries"
