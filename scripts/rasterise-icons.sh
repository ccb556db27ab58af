#!/usr/bin/env bash
# Rasterises the bundle's icons from their SVG sources.
#
# Input:  PelmoraDesignSystem/resources/images-src/<name>.svg, hand-written, with the root's
#         width and height in points (whole numbers) and a matching viewBox.
# Output: PelmoraDesignSystem/resources/images/<name>.png, <name>@2x.png and <name>@3x.png,
#         each exactly width × scale by height × scale pixels, RGBA. Commit them: the build only
#         copies them into PelmoraDesignSystem.bundle. Outputs of SVGs that no longer exist are
#         removed, so the folder always mirrors images-src.
# Needs:  rsvg-convert (Debian package librsvg2-bin).
# Rerun:  scripts/rasterise-icons.sh        (all icons)
#         scripts/rasterise-icons.sh NAME…  (only these, e.g. ic_close)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src="$root/PelmoraDesignSystem/resources/images-src"
out="$root/PelmoraDesignSystem/resources/images"

command -v rsvg-convert >/dev/null ||
  { echo "rasterise-icons.sh: rsvg-convert not found (install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"

# Reads a whole-number attribute of the root <svg> element; any other form is an error, because
# the pixel sizes must come out exact.
svg_size() {
  local file="$1" attr="$2" value
  value="$(tr '\n' ' ' <"$file" | sed -nE "s/.*<svg[^>]*[[:space:]]$attr=\"([^\"]*)\".*/\1/p")"
  if [[ ! "$value" =~ ^[1-9][0-9]*$ ]]; then
    echo "rasterise-icons.sh: $file: root $attr must be a whole number of points, got '${value}'" >&2
    exit 1
  fi
  echo "$value"
}

# Pixel width and height from a PNG's IHDR chunk (bytes 16..23, big-endian).
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ printf "%d %d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

if (($#)); then
  names=("$@")
else
  names=()
  for svg in "$src"/*.svg; do names+=("$(basename "$svg" .svg)"); done
  for png in "$out"/*.png; do
    [ -e "$png" ] || continue
    base="$(basename "$png" .png)"
    base="${base%@[23]x}"
    [ -f "$src/$base.svg" ] || { echo "removing $png (no $base.svg)"; rm -f "$png"; }
  done
fi

for name in "${names[@]}"; do
  svg="$src/$name.svg"
  [ -f "$svg" ] || { echo "rasterise-icons.sh: $svg not found" >&2; exit 1; }
  width="$(svg_size "$svg" width)"
  height="$(svg_size "$svg" height)"
  for scale in 1 2 3; do
    suffix=""
    ((scale == 1)) || suffix="@${scale}x"
    png="$out/$name$suffix.png"
    rsvg-convert --format png --width $((width * scale)) --height $((height * scale)) \
      --output "$png" "$svg"
    actual="$(png_size "$png")"
    if [ "$actual" != "$((width * scale)) $((height * scale))" ]; then
      echo "rasterise-icons.sh: $png is $actual pixels, expected $((width * scale)) $((height * scale))" >&2
      exit 1
    fi
  done
  echo "$name: ${width}x${height} pt"
done
