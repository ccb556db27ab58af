#!/usr/bin/env bash
# Renders the catalogue at 1x with its measurements and motions into a temporary folder, opens
# the index in headless Chromium with ?selftest, and checks what the browser saw: every image
# loaded, the search box filters by class name and title, and every link names a file that
# exists.
#   scripts/check-index.sh [GALLERY]     (GALLERY defaults to build/bin/gallery)
#   scripts/check-index.sh --dir DIR     checks a catalogue already rendered into DIR
# Exits 0 with a note when Chromium is not installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rendered=""
if [ "${1:-}" = "--dir" ]; then
  rendered="${2:?--dir needs a folder}"
else
  gallery="${1:-$root/build/bin/gallery}"
fi
browser=""
for candidate in chromium chromium-browser google-chrome; do
  if command -v "$candidate" >/dev/null 2>&1; then browser="$candidate"; break; fi
done
if [ -z "$browser" ]; then
  echo "check-index: skipped: Chromium is not installed (apt-get install chromium)"
  exit 0
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
out="$tmp/catalogue"
if [ -n "$rendered" ]; then
  out="$(cd "$rendered" && pwd)"
  [ -f "$out/index.html" ] || { echo "check-index: no index.html in $out" >&2; exit 1; }
elif [ ! -x "$gallery" ]; then
  echo "check-index: no catalogue program at $gallery" >&2
  exit 1
elif ! "$gallery" --out "$out" --scale 1 --measure >"$tmp/render.log" 2>&1; then
  echo "check-index: the catalogue did not render:" >&2
  grep -v '^ \|^Pelmora: unable to satisfy' "$tmp/render.log" >&2 || true
  exit 1
fi

# Root needs --no-sandbox; a profile of its own keeps the run apart from any other.
"$browser" --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$tmp/profile" \
  --virtual-time-budget=30000 --dump-dom "file://$out/index.html?selftest" \
  >"$tmp/dom.html" 2>"$tmp/browser.log" || true

status=0
result="$(sed -n '/<pre id="selftest">/,/<\/pre>/p' "$tmp/dom.html" |
  sed -e 's/<pre id="selftest">//' -e 's/<\/pre>.*//' -e 's/&quot;/"/g' -e 's/&amp;/\&/g')"
if [ -z "$result" ]; then
  echo "check-index: the index's self-test wrote nothing (did its script run?)" >&2
  tail -5 "$tmp/browser.log" >&2 || true
  status=1
else
  echo "$result"
  grep -q '^selftest: ok$' <<<"$result" || status=1
fi

# Every link of the page as the browser built it names a file beside the index.
links=0
missing=0
while IFS= read -r href; do
  case "$href" in '#'* | http:* | https:* | '') continue ;; esac
  links=$((links + 1))
  file="${href%%[?#]*}"
  if [ ! -e "$out/$file" ]; then
    echo "check-index: FAILED link to a missing file: $href" >&2
    missing=$((missing + 1))
  fi
done < <(grep -o 'href="[^"]*"' "$tmp/dom.html" | sed -e 's/^href="//' -e 's/"$//')
echo "links: $((links - missing)) of $links resolve"
if [ "$links" -eq 0 ] || [ "$missing" -ne 0 ]; then status=1; fi

if [ "$status" -eq 0 ]; then echo "check-index: ok"; else echo "check-index: FAILED" >&2; fi
exit "$status"
