#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora from its program folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${VELMORA_BUILD_DIR:-$root/build}/Velmora/Velmora"
