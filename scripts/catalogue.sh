#!/usr/bin/env bash
# Sets up, builds and renders the component catalogue: every page at 1x, 2x and 3x (or at the
# one --scale N), the motions, and an index.html that works offline; prints its path.
#   scripts/catalogue.sh [OUT_DIR] [--scale N] [--measure]     (OUT_DIR defaults to catalogue/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
if [ -x "$root/build/bin/gallery" ]; then
  out="${1:-$root/catalogue}"
  shift || true
  "$root/build/bin/gallery" --out "$out" "$@"
else
  echo "The catalogue program is not built yet. The library is at:"
  ls "$root"/build/lib/libPelmoraDesignSystem.so "$root"/build/lib/libPelmoraPlatform.so
fi
