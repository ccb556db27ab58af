#!/usr/bin/env bash
# check-catalogue.sh GALLERY: the catalogue program's files, flags and index as a designer
# meets them, and the browser check of the index (scripts/check-index.sh) catching a broken
# image, a dead link and a search that does not filter. The browser and window parts are
# skipped, with a note, where Chromium or a virtual display is missing.
set -uo pipefail
gallery="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check_index="$root/scripts/check-index.sh"
tmp="$(mktemp -d)" || exit 1
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "check-catalogue: FAILED $*" >&2; failures=$((failures + 1)); }
quiet() { "$@" >"$tmp/last.log" 2>&1; }

# One scale and two pages: those two pages at that scale, and an index of just them.
quiet "$gallery" --out "$tmp/two" --scale 2 --page switch --page buttons || fail "two pages did not render"
[ "$(cd "$tmp/two" && ls | tr '\n' ' ')" = "buttons@2x.png index.html switch@2x.png " ] ||
  fail "two pages at 2x wrote: $(ls "$tmp/two" | tr '\n' ' ')"
[ "$(grep -c '<article class="card page"' "$tmp/two/index.html")" = 2 ] ||
  fail "the index of two pages does not show exactly two"
grep -q 'data-classes="PelmoraSwitch"' "$tmp/two/index.html" || fail "the switch page does not name PelmoraSwitch"
grep -q 'void buildSwitches(UIStackView&amp; content) {' "$tmp/two/index.html" ||
  fail "the switch page carries no code sample"
grep -q 'src="buttons@2x.png"' "$tmp/two/index.html" || fail "the index does not show the 2x image"
# The index is inline: no script, style or image from elsewhere.
if grep -Eq '(src|href)="(https?:)?//' "$tmp/two/index.html"; then fail "the index fetches from the network"; fi

# Errors: an unknown page or scale is refused before anything is written.
"$gallery" --out "$tmp/none" --page no-such-page >/dev/null 2>"$tmp/err"
[ $? -eq 2 ] || fail "an unknown page does not exit 2"
grep -q "no page 'no-such-page'" "$tmp/err" || fail "an unknown page is not named"
[ ! -e "$tmp/none" ] || fail "an unknown page left a folder behind"
"$gallery" --out "$tmp/none" --scale 4 >/dev/null 2>&1
[ $? -eq 2 ] || fail "--scale 4 does not exit 2"
"$gallery" --window --page switch --page buttons >/dev/null 2>&1
[ $? -eq 2 ] || fail "--window with two pages does not exit 2"

# The help names the measurements and the window's keys.
"$gallery" --help >"$tmp/help"
for word in --measure "M (F2 while typing)" "1-9" Escape "-measure@<scale>x.png"; do
  grep -qF -- "$word" "$tmp/help" || fail "--help does not mention $word"
done

# The browser check: a whole catalogue passes, and each kind of damage is caught and named.
if bash "$check_index" --dir "$tmp/two" >"$tmp/probe" 2>&1 && grep -q skipped "$tmp/probe"; then
  cat "$tmp/probe"
else
  quiet bash "$check_index" "$gallery" || { cat "$tmp/last.log" >&2; fail "check-index fails on the catalogue"; }

  quiet "$gallery" --out "$tmp/small" --scale 1 --page buttons --page dialog --measure ||
    fail "the small catalogue did not render"
  cp -r "$tmp/small" "$tmp/pristine"
  expect_caught() { # what, text the check must print
    if bash "$check_index" --dir "$tmp/small" >"$tmp/caught" 2>&1; then
      fail "check-index passes with $1"
    elif ! grep -qF -- "$2" "$tmp/caught"; then
      fail "check-index does not say '$2' for $1: $(tail -3 "$tmp/caught")"
    fi
    rm -rf "$tmp/small" && cp -r "$tmp/pristine" "$tmp/small"
  }
  quiet bash "$check_index" --dir "$tmp/small" || fail "check-index fails on an intact small catalogue"
  rm "$tmp/small/dialog@1x.png"
  expect_caught "a missing page image" "image not loaded: dialog@1x.png"
  rm "$tmp/small/buttons-measure@1x.png"
  expect_caught "a missing measured image" "link to a missing file: buttons-measure@1x.png"
  sed -i 's/c.hidden = !on;/c.hidden = false;/' "$tmp/small/index.html"
  expect_caught "a search that hides nothing" 'FAILED search "'
  sed -i 's/c.hidden = !on;/c.hidden = true;/' "$tmp/small/index.html"
  expect_caught "a search that hides everything" 'FAILED search "'
fi

# The window: the measurements toggle under a click, and keys typed into a text field (letters
# and digits that also turn pages) stay in the field.
if command -v xvfb-run >/dev/null 2>&1; then
  for page in switch text-field; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$gallery" --window --scale 1 --self-test \
      --page "$page" >"$tmp/window" 2>&1
    grep -q "measurements on, page .*: ok" "$tmp/window" ||
      fail "the window self-test on $page: $(grep 'self-test' "$tmp/window")"
  done
else
  echo "check-catalogue: window part skipped: xvfb-run is not installed"
fi

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "check-catalogue: ok"
