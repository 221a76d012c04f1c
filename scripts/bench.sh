#!/usr/bin/env bash
# Builds the benchmarks in Release (their goals are for optimised code) into build-release/, or
# VELMORA_BENCH_DIR, and runs each of them: every "<name>_bench_run" target under bench/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BENCH_DIR:-$root/build-release}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=$(cmake --build "$build" --target help | sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_]*_bench_run\)[: ].*/\2/p' | sort -u)
for target in $targets; do
  echo "== $target"
  cmake --build "$build" -j "$(nproc)" --target "$target"
done
