#!/usr/bin/env bash
# Fails when an include points upward in the layer order:
#   platform/foundation < graphics < quartz < uikit < render < PelmoraDesignSystem < gallery, tools
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rank() {
  case "$1" in
    platform/foundation/*) echo 1 ;;
    platform/graphics/*) echo 2 ;;
    platform/quartz/*) echo 3 ;;
    platform/uikit/*) echo 4 ;;
    platform/render/*) echo 5 ;;
    PelmoraDesignSystem/*) echo 6 ;;
    gallery/* | tools/*) echo 7 ;;
    *) echo 0 ;;
  esac
}
status=0
while IFS= read -r file; do
  own=$(rank "$file")
  while IFS= read -r inc; do
    target=$(rank "$inc")
    if [ "$target" -gt "$own" ]; then
      echo "$file includes $inc, which lies in a higher layer" >&2
      status=1
    fi
  done < <(sed -nE 's/^\s*#\s*include\s*[<"]((platform|PelmoraDesignSystem|gallery|tools)\/[^">]+)[">].*/\1/p' "$file")
done < <(git ls-files 'platform/*' 'PelmoraDesignSystem/*' 'gallery/*' 'tools/*' | grep -E '\.(h|hpp|cpp|cc)$')
[ "$status" -eq 0 ] && echo "layers: every include points downward"
exit "$status"
