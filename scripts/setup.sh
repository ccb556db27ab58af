#!/usr/bin/env bash
# Installs every Debian package the project needs, then configures and builds.
#   scripts/setup.sh              build into build/
#   scripts/setup.sh --sanitize   build into build-asan/ with AddressSanitizer + UBSan
#   scripts/setup.sh --no-build   only install packages
# Safe to run again: packages already present are left alone, the build is incremental.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
cmake_args=()
do_build=1
for arg in "$@"; do
  case "$arg" in
    --sanitize) build_dir="$root/build-asan"; cmake_args+=(-DPELMORA_SANITIZE=ON -DPELMORA_BUILD_BENCH=OFF) ;;
    --no-build) do_build=0 ;;
    *) echo "setup.sh: unknown option '$arg' (known: --sanitize, --no-build)" >&2; exit 2 ;;
  esac
done

mapfile -t packages < <(grep -vE '^\s*(#|$)' "$root/scripts/debian-packages.txt")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
((do_build)) || exit 0

generator=()
command -v ninja >/dev/null && [ ! -f "$build_dir/Makefile" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build_dir" "${generator[@]}" -DPELMORA_WERROR=ON "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
