#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks the package as a host meets it:
#   - the installed headers: each compiles on its own with nothing but the package's include
#     folder (so none includes Pango, Cairo, fontconfig, ICU or SDL, nor an internal header),
#     no internal header is installed, and each library's umbrella header includes all of its
#     library's headers;
#   - the libraries: the platform and the design system do not load SDL, and the solver's
#     symbols stay hidden;
#   - a consumer (CMake and pkg-config) that sets no C++ standard builds and finds the bundle
#     under share/, also where pkg-config knows none of the dependencies;
#   - the login example and the guide's samples build and run against the installed copy, and
#     every C++ block of docs/guide.md is quoted verbatim from the samples.
# usage: scripts/check-install.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
include="$prefix/include/pelmora"
libdir="$prefix/lib"

# Headers.
while IFS= read -r internal; do
  [ ! -e "$include/$internal" ] || fail "the internal header $internal is installed"
done < <(sed -n '/^set(PELMORA_INTERNAL_HEADERS/,/)/p' CMakeLists.txt | tr ' ()' '\n\n\n' |
         grep '\.h$' | sed 's#^#platform/#')
headers="$(cd "$include" && find . -name '*.h' | sed 's#^\./##' | sort)"
# Most of the libraries' headers are not on the default path, and the rest (fontconfig's,
# ICU's) are named here.
! grep -rEl '#\s*include\s*[<"](pango|cairo|fontconfig|unicode/|SDL|hb[.-]|ft2build|freetype|glib)' \
  "$include" || fail "the headers above include a dependency's header"
printf '%s\n' "$headers" | (cd "$include" && xargs -P "$(nproc)" -I{} sh -c \
  'printf "#include \"%s\"\n" "$1" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -x c++ - ||
     { echo "check-install: $1 does not compile on its own" >&2; exit 255; }' _ {}) || exit 1
umbrella_covers() { # umbrella, folder pattern of its headers, patterns to leave out
  local umbrella="$1" pattern="$2" skip="$3" header
  for header in $(printf '%s\n' "$headers" | grep -E "$pattern" | grep -vE "$skip"); do
    grep -q "#include \"$header\"" "$include/$umbrella" ||
      fail "$umbrella does not include $header"
  done
}
umbrella_covers platform/PelmoraPlatform.h '^platform/' \
  '^platform/(desktop/|PelmoraPlatform\.h|foundation/PelmoraExport\.h)'
umbrella_covers platform/desktop/PelmoraDesktop.h '^platform/desktop/' 'PelmoraDesktop\.h'
umbrella_covers PelmoraDesignSystem/PelmoraDesignSystem.h '^PelmoraDesignSystem/' \
  'PelmoraDesignSystem\.h'

# Libraries.
for lib in PelmoraPlatform PelmoraDesignSystem; do
  ! ldd "$libdir/lib$lib.so" | grep -qi sdl || fail "lib$lib.so loads SDL"
done
! nm -DC --defined-only "$libdir/libPelmoraPlatform.so" | grep -q 'pelmora::layout::' ||
  fail "libPelmoraPlatform.so exports the solver's symbols"
test -f "$prefix/share/PelmoraDesignSystem/PelmoraDesignSystem.bundle/SFProText-Regular.ttf" ||
  fail "the bundle is not under share/PelmoraDesignSystem"

# Consumers: with CMake, then with pkg-config seeing nothing but this package, then with
# pkg-config alone.
cmake -S examples/consumer -B "$prefix/consumer-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer-build" >/dev/null
"$prefix/consumer-build/consumer" | grep -q "share/PelmoraDesignSystem/PelmoraDesignSystem.bundle" ||
  fail "the consumer did not find the bundle under share/"
grep -q '^usage:' <<<"$("$prefix/consumer-build/consumer" --help)"
PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$prefix/empty" \
  cmake -S examples/consumer -B "$prefix/consumer-bare" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer-bare" >/dev/null
"$prefix/consumer-bare/consumer" >/dev/null
pc() { PKG_CONFIG_PATH="" PKG_CONFIG_LIBDIR="$libdir/pkgconfig" pkg-config "$@"; }
c++ examples/consumer/main.cpp -o "$prefix/consumer-pc" $(pc --cflags --libs PelmoraDesignSystem) \
  -Wl,-rpath,"$libdir"
"$prefix/consumer-pc" >/dev/null

# The examples. login-png draws the screen once and must leave a PNG that is not empty (and
# keep its usage contract); login-window is only built, since running it needs a display; the
# samples run headless.
for example in login guide; do
  cmake -S "examples/$example" -B "$prefix/$example-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix/$example-build" >/dev/null
done
"$prefix/login-build/login-png" "$prefix/login.png" >/dev/null
test -s "$prefix/login.png"
"$prefix/login-build/login-png" --help >/dev/null
status=0
"$prefix/login-build/login-png" 2>/dev/null || status=$?
test "$status" -eq 2 || fail "login-png without arguments exited $status, not 2"
c++ examples/login/LoginScreen.cpp examples/login/login_png.cpp -o "$prefix/login-png-pc" \
  $(pc --cflags --libs PelmoraDesignSystem) -Wl,-rpath,"$libdir"
"$prefix/login-png-pc" "$prefix/login-pc.png" >/dev/null
test -s "$prefix/login-pc.png"
c++ examples/login/LoginScreen.cpp examples/login/login_window.cpp -o "$prefix/login-window-pc" \
  $(pc --cflags --libs PelmoraDesktop) -Wl,-rpath,"$libdir"
mkdir "$prefix/samples"
"$prefix/guide-build/guide_samples" "$prefix/samples" >/dev/null
status=0
"$prefix/guide-build/guide_samples" --no-such-option 2>/dev/null || status=$?
test "$status" -eq 2 || fail "guide_samples took an unknown option (exit $status)"
python3 - docs/guide.md examples/guide/guide_samples.cpp <<'PY'
import re, sys
guide, samples = (open(path).read() for path in sys.argv[1:3])
stale = [b for b in re.findall(r"```cpp\n(.*?)```", guide, re.S) if b not in samples]
for block in stale:
    print("docs/guide.md: a sample not in guide_samples.cpp:\n" + block, file=sys.stderr)
sys.exit(1 if stale else 0)
PY
echo "check-install: headers, libraries, consumers, examples and guide samples are right"
