#!/bin/sh
# check-help.sh PROGRAM: PROGRAM --help prints its usage on standard output and exits 0, and an
# unknown option prints the usage on standard error, nothing on standard output, and exits 2.
program="$1"
fail() { echo "check-help: $program: $*" >&2; exit 1; }
tmp="$(mktemp -d)" || exit 1
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

"$program" --help >out 2>err
status=$?
[ "$status" -eq 0 ] || fail "--help exits $status"
head -c 6 out | grep -q '^usage:' || fail "--help does not start its output with 'usage:'"
[ ! -s err ] || fail "--help writes to standard error: $(cat err)"

"$program" --no-such-option >out 2>err
status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits $status, not 2"
[ ! -s out ] || fail "an unknown option writes to standard output: $(cat out)"
grep -q 'usage:' err || fail "an unknown option does not print the usage on standard error"
# Nothing but the two outputs is left behind (no file named after an option).
[ "$(ls)" = "$(printf 'err\nout')" ] || fail "left files behind: $(ls | tr '\n' ' ')"
