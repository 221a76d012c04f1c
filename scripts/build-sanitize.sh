#!/usr/bin/env bash
# Configures and builds the sanitizer configuration (clang, AddressSanitizer, UndefinedBehaviorSanitizer,
# the fuzz harnesses) into build-sanitize/, or $VELMORA_SANITIZE_BUILD_DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing: run scripts/setup.sh" >&2
    exit 1
  fi
done
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# A compiler cache, where one is installed, spares rebuilding what another checkout already built.
command -v ccache >/dev/null 2>&1 && generator+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Paths inside the checkout are hashed relative to it, so another checkout of the same sources hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The compiles use a precompiled header (cmake/Precompiled.cmake), which the cache takes only when told.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON
fi
cmake --build "$build" -j "$(nproc)"
