#!/usr/bin/env bash
# Installs every Debian package Velmora and Bundlor need to build, run and test.
# Packages already present are skipped, so running it again is cheap. clang with its sanitizer and
# libFuzzer runtimes (libclang-rt-dev) and llvm-symbolizer (llvm) serve the sanitizer build; lld links
# both builds. CUPS with the cups-pdf driver serves the test that prints through a queue of a scheduler
# it starts itself; the program reads a printer's PPD through libcups (libcups2-dev). Xvfb with xdotool
# serves the tests that press keys, click and paste in the real program's windows. getfacl, setfacl,
# getfattr and setfattr (acl, attr) judge the ACLs and extended attributes a store keeps. A real exFAT
# disk (exfat-fuse, exfatprogs) serves the tests of names that differ only in letter case.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6svg6 qt6-translations-l10n
  libgl-dev zlib1g-dev
  fonts-noto-cjk fonts-arphic-uming fonts-arphic-gkai00mp
  xvfb xauth xdotool
  unzip zip libarchive-tools libxml2-utils poppler-utils sqlite3 imagemagick acl attr
  exfat-fuse exfatprogs
  adwaita-icon-theme
  cups cups-client printer-driver-cups-pdf libcups2-dev
  clang libclang-rt-dev llvm lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
