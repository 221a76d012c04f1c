#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora from its program folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# Only the program and its program folder: the tests are ./scripts/test.sh's.
echo "Building Velmora and its program folder; the window opens when the build is done."
"$root/scripts/build.sh" Velmora
exec "${VELMORA_BUILD_DIR:-$root/build}/Velmora/Velmora"
