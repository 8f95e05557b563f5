#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build (with the fuzz targets), then the suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and the threaded tests under ThreadSanitizer.
# KELVO_SKIP_SANITIZERS=1 runs the normal build's tests only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${KELVO_BUILD_DIR:-$root/build}"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
if [ "${KELVO_SKIP_SANITIZERS:-0}" != "1" ]; then
    "$root/scripts/test-sanitized.sh" address,undefined
    "$root/scripts/test-sanitized.sh" thread
fi
