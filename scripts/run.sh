#!/usr/bin/env bash
# Installs what is missing, builds the instrument and starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${KELVO_BUILD_DIR:-$root/build}"
exec "$build/KelvoVorrel_artefacts/Release/Standalone/Kelvo Vorrel"
