#!/usr/bin/env bash
# Runs the fuzz harnesses of a sanitizer build (VELMORA_SANITIZE=ON), each on its seed corpus for a
# fixed time, several at once.
#
#   scripts/fuzz.sh [--time SECONDS] [--jobs N] [surface...]
#
# Defaults: 60 seconds per harness, $(nproc) harnesses at once, every harness. The build directory
# is $VELMORA_SANITIZE_BUILD_DIR (default build-sanitize/). Inputs the fuzzer finds are kept in
# <build>/fuzz/<surface>/corpus (not in the repository's seeds); a finding is kept as
# <build>/fuzz/<surface>/findings/<kind>-<hash>, printed with its path and in base64, and the script
# fails. Replay one with: <build>/tests/fuzz/fuzz_<surface> <file>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
seconds=60
jobs="$(nproc)"
wanted=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) wanted+=("$1"); shift ;;
  esac
done

list="$build/fuzz-harnesses.txt"
if [ ! -f "$list" ]; then
  echo "no harness list at $list: build the sanitizer configuration first (scripts/build-sanitize.sh)" >&2
  exit 1
fi

# One harness: its own work folder, libFuzzer for the given time, its output in run.log.
run_one() {
  local surface="$1" program="$2" seeds="$3"; shift 3
  local work="$build/fuzz/$surface"
  rm -rf "$work/findings"
  mkdir -p "$work/corpus" "$work/findings"
  local rc=0
  # The harnesses write scratch files; a memory file system spares the disk and its syncs.
  local scratch="${TMPDIR:-/tmp}"
  [ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
  TMPDIR="$scratch" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds" >"$work/run.log" 2>&1 || rc=$?
  echo "$rc" >"$work/rc"
}

declare -a lines=()
while IFS= read -r line; do
  [ -n "$line" ] || continue
  surface="${line%% *}"
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " == *" $surface "* ]]; then
    continue
  fi
  lines+=("$line")
done <"$list"
if [ ${#lines[@]} -eq 0 ]; then
  echo "no harness to run" >&2
  exit 1
fi

echo "fuzzing ${#lines[@]} harnesses for ${seconds}s each, $jobs at once"
running=0
for line in "${lines[@]}"; do
  # shellcheck disable=SC2086
  run_one $line &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
for line in "${lines[@]}"; do
  surface="${line%% *}"
  work="$build/fuzz/$surface"
  rc="$(cat "$work/rc" 2>/dev/null || echo 1)"
  # Slow inputs (slow-unit-*) are kept for a look but are no failure: a loaded machine makes them.
  findings=()
  for f in "$work"/findings/crash-* "$work"/findings/leak-* "$work"/findings/timeout-* "$work"/findings/oom-*; do
    [ -e "$f" ] && findings+=("$f")
  done
  if [ "$rc" = 0 ] && [ ${#findings[@]} -eq 0 ]; then
    echo "fuzz $surface: passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/run.log" | grep -o '[0-9]*$' || echo '?') runs)"
    continue
  fi
  failed=1
  echo "fuzz $surface: FAILED (exit $rc); log: $work/run.log"
  # The report: from the first fault line on, without libFuzzer's own frames.
  awk '/fuzz check failed|ERROR: |runtime error|^SUMMARY/ {on=1} on && !/fuzzer::|in main |libc_start|_start /' \
    "$work/run.log" | head -n 60 | sed "s/^/  [$surface] /"
  for f in "${findings[@]}"; do
    echo "  finding: $f ($(stat -c %s "$f") bytes), base64:"
    base64 -w 76 "$f" | sed 's/^/    /'
  done
done
exit "$failed"
