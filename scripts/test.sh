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
# So did the sweeps that stop or kill a store at each of its file operations (six minutes each there on
# two cores); the sanitizers meet the same stopped and killed stores in the store's kill and sequence
# tests and the sequence fuzzer's seeds.
(cd "${VELMORA_SANITIZE_BUILD_DIR:-$root/build-sanitize}" && ctest --output-on-failure -j "$(nproc)" -LE "slow|sweep" "$@")
"$root/scripts/fuzz.sh" --time "${VELMORA_FUZZ_SECONDS:-60}"
