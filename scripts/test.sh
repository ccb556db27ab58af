#!/usr/bin/env bash
# Sets up, builds and runs every test.
#   scripts/test.sh               the suite in build/
#   scripts/test.sh --sanitize    the same suite under AddressSanitizer + UBSan (build-asan/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
[ "${1:-}" = "--sanitize" ] && build_dir="$root/build-asan"
"$root/scripts/setup.sh" "$@"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
