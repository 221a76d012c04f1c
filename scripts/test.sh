#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest; then builds the sanitizer
# configuration, runs every test again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each fuzz harness for a short fixed time on its corpus (README: "Sanitizers and fuzzing").
# Arguments are handed to both ctest runs. VELMORA_FUZZ_SECONDS sets the time per harness (60).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "${VELMORA_BUILD_DIR:-$root/build}" && ctest --output-on-failure -j "$(nproc)" "$@")

"$root/scripts/build-sanitize.sh"
# The slow tests (archives beyond 4 GiB) ran above; under the sanitizers they would take most of an hour.
(cd "${VELMORA_SANITIZE_BUILD_DIR:-$root/build-sanitize}" && ctest --output-on-failure -j "$(nproc)" -LE slow "$@")
"$root/scripts/fuzz.sh" --time "${VELMORA_FUZZ_SECONDS:-60}"
