#!/usr/bin/env bash
# Fails when an include points upward in the layer order:
#   platform/foundation < graphics < quartz < uikit < render (and the platform's umbrella
#   header) < desktop < PelmoraDesignSystem < gallery, tools
# (every room of platform/uikit/ is one layer), when the design system reaches the desktop
# window (it must render headless, without SDL), when the constraint solver includes a project
# header other than its own, or when a platform test reaches the design system, directly or
# through a helper of tests/support.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
rank() {
  case "$1" in
    platform/foundation/*) echo 1 ;;
    platform/graphics/*) echo 2 ;;
    platform/quartz/*) echo 3 ;;
    platform/uikit/*) echo 4 ;;
    platform/render/* | platform/PelmoraPlatform.h) echo 5 ;;
    platform/desktop/*) echo 6 ;;
    PelmoraDesignSystem/*) echo 7 ;;
    gallery/* | tools/*) echo 8 ;;
    *) echo 0 ;;
  esac
}
# The project headers a file includes, as written (paths from the repository root).
project_includes() {
  sed -nE 's/^\s*#\s*include\s*[<"]((platform|PelmoraDesignSystem|gallery|tools)\/[^">]+)[">].*/\1/p' "$1"
}
# The same, plus every other quoted include (a project header, whatever its folder).
any_project_includes() {
  sed -nE -e 's/^\s*#\s*include\s*"([^"]+)".*/\1/p' \
    -e 's/^\s*#\s*include\s*<((platform|PelmoraDesignSystem|gallery|tools)\/[^>]+)>.*/\1/p' "$1"
}
status=0
while IFS= read -r file; do
  own=$(rank "$file")
  while IFS= read -r inc; do
    target=$(rank "$inc")
    if [ "$target" -gt "$own" ]; then
      echo "$file includes $inc, which lies in a higher layer" >&2
      status=1
    elif [[ "$file" == PelmoraDesignSystem/* && "$inc" == platform/desktop/* ]]; then
      echo "$file includes $inc: the design system draws headless, without the desktop window" >&2
      status=1
    fi
  done < <(project_includes "$file")
done < <(git ls-files 'platform/*' 'PelmoraDesignSystem/*' 'gallery/*' 'tools/*' | grep -E '\.(h|hpp|cpp|cc)$')

# The solver is a unit of its own (the layout engine, the layout text reader and the fuzz
# targets stand on it): it includes its own headers and the standard library, nothing else.
solver_own='^platform/uikit/layout/(Solver|Constraint)\.h$'
while IFS= read -r file; do
  while IFS= read -r inc; do
    if ! [[ "$inc" =~ $solver_own ]]; then
      echo "$file includes $inc, but the solver includes only its own headers" >&2
      status=1
    fi
  done < <(any_project_includes "$file")
done < <(git ls-files 'platform/uikit/layout/Solver.*' 'platform/uikit/layout/Constraint.*')

# Platform tests drive the platform alone: no design-system header, neither in the test nor in
# a tests/support helper it includes. reaches_design prints the design-system header a helper
# reaches through the helpers it includes, if any; `seen` keeps helpers that include each
# other from looping.
reaches_design() {
  local helper="$1" seen="$2" inc found
  [ -f "tests/$helper" ] || return 0
  while IFS= read -r inc; do
    found=""
    case "$inc" in
      PelmoraDesignSystem/*) found="$inc" ;;
      support/*) [[ " $seen " == *" $inc "* ]] || found=$(reaches_design "$inc" "$seen $helper") ;;
    esac
    if [ -n "$found" ]; then
      printf '%s' "$found"
      return 0
    fi
  done < <(any_project_includes "tests/$helper")
}
while IFS= read -r file; do
  while IFS= read -r inc; do
    case "$inc" in
      PelmoraDesignSystem/*)
        echo "$file includes $inc, but platform tests never include the design system" >&2
        status=1
        ;;
      support/*)
        via=$(reaches_design "$inc" "")
        if [ -n "$via" ]; then
          echo "$file includes $inc, which reaches $via, but platform tests never include the design system" >&2
          status=1
        fi
        ;;
    esac
  done < <(any_project_includes "$file")
done < <(git ls-files 'tests/platform/*' | grep -E '\.(h|hpp|cpp|cc)$')

[ "$status" -eq 0 ] && echo "layers: every include points downward; the solver and the platform tests stand alone"
exit "$status"
