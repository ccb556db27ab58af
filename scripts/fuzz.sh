#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (build-fuzz/: clang, ASan + UBSan) and runs each for a
# bounded time; exits non-zero when any of them found a crash, a leak or a hang.
#   scripts/fuzz.sh                      every target for 60 s
#   scripts/fuzz.sh 300 solver_ops       one target for 5 minutes
# Targets run side by side, as many at a time as there are cores (PELMORA_FUZZ_JOBS to change).
# PELMORA_FUZZ_SEED=N fixes libFuzzer's seed, so that a run can be repeated.
# PELMORA_FUZZ_FORK=N runs each target in libFuzzer's fork mode with N workers, going on past
# crashes (for long local runs; every crash still lands in the artifacts).
# Each run fuzzes a scratch copy of fuzz/corpus/<target>/ and of the regressions that pass (so
# the repository's files stay as they are), with fuzz/dict/<target>.dict; crashing inputs go
# to build-fuzz/artifacts/<target>/, logs to build-fuzz/logs/<target>.log. Regressions that
# still fail are listed (ctest's fuzz_replay.<target> fails on them) but do not fail this run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build-fuzz"
all_targets=(layout_text solver_ops input_rules text_layout catalogue_events nib_load)

usage() {
  echo "usage: scripts/fuzz.sh [seconds-per-target] [target...]" >&2
  echo "targets: ${all_targets[*]}" >&2
  exit 2
}
seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  [ "$1" -gt 0 ] || usage
  seconds="$1"
  shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [[ " ${all_targets[*]} " != *" $t "* ]]; then
    echo "fuzz.sh: unknown target '$t'" >&2
    usage
  fi
done

# Per target: the largest input worth trying and how long one input may take before it counts
# as a hang (generous: everything runs under the sanitizers).
max_len() {
  case "$1" in
    layout_text) echo 4096 ;;
    input_rules) echo 512 ;;
    catalogue_events) echo 1024 ;;
    *) echo 2048 ;;
  esac
}
timeout_for() {
  case "$1" in
    catalogue_events) echo 60 ;;
    *) echo 20 ;;
  esac
}

# clang with libFuzzer's runtime (Debian: clang and libclang-rt-14-dev).
links_fuzzer() {
  command -v clang++ >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ - -fsanitize=fuzzer -o /dev/null 2>/dev/null
}
if ! links_fuzzer; then
  "$root/scripts/setup.sh" --no-build
  links_fuzzer || { echo "fuzz.sh: clang cannot link libFuzzer" >&2; exit 1; }
fi

generator=()
command -v ninja >/dev/null && [ ! -f "$build_dir/Makefile" ] && generator=(-G Ninja)
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_FUZZ=ON \
  -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCH=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$build_dir" --parallel "$(nproc)" --target "${build_targets[@]}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build_dir/logs"
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

run_target() {
  local t="$1"
  local corpus="$scratch/corpus/$t" artifacts="$build_dir/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  cp -R "$root/fuzz/corpus/$t/." "$corpus/"
  local args=(-max_total_time="$seconds" -print_final_stats=1 -max_len="$(max_len "$t")"
              -timeout="$(timeout_for "$t")" -dict="$root/fuzz/dict/$t.dict"
              -artifact_prefix="$artifacts/")
  if [ -n "${PELMORA_FUZZ_FORK:-}" ]; then
    args+=(-fork="$PELMORA_FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  # A fixed seed makes a run repeatable: a slower machine explores a prefix of what a faster
  # one did with the same seed (CI uses one; long local runs leave it unset).
  if [ -n "${PELMORA_FUZZ_SEED:-}" ]; then
    args+=(-seed="$PELMORA_FUZZ_SEED")
  fi
  # Regressions seed the run too, except those still failing: libFuzzer would stop at them,
  # and ctest's fuzz_replay.<target> reports them already.
  local known=()
  for f in "$root/fuzz/regressions/$t"/*; do
    [ -f "$f" ] || continue
    if "$build_dir/bin/fuzz_$t" "$f" >/dev/null 2>&1; then
      cp "$f" "$corpus/regression-$(basename "$f")"
    else
      known+=("$(basename "$f")")
    fi
  done
  printf '%s\n' "${known[@]}" >"$scratch/$t.known"
  local status=0
  "$build_dir/bin/fuzz_$t" "${args[@]}" "$corpus" >"$build_dir/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$scratch/$t.status"
}

# The targets side by side, at most `jobs` at a time.
jobs="${PELMORA_FUZZ_JOBS:-$(nproc)}"
started=$(date +%s)
for t in "${targets[@]}"; do
  # Crashes of earlier runs stay where they are; only this run's count.
  touch "$scratch/$t.start"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $t for ${seconds} s"
  run_target "$t" &
done
wait
echo "fuzz: done in $(($(date +%s) - started)) s"

failed=0
for t in "${targets[@]}"; do
  log="$build_dir/logs/$t.log"
  status="$(cat "$scratch/$t.status" 2>/dev/null || echo 1)"
  # The final statistics; fork mode prints only its progress lines ("#<executions>: ...").
  runs="$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)"
  [ -z "$runs" ] && runs="$(sed -n 's/^#\([0-9][0-9]*\)[: ].*/\1/p' "$log" | tail -1)"
  new=()
  while IFS= read -r f; do new+=("$f"); done < <(
    find "$build_dir/artifacts/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o \
      -name 'timeout-*' -o -name 'oom-*' \) -newer "$scratch/$t.start" | sort)
  printf 'fuzz: %-17s %12s executions\n' "$t" "${runs:-?}"
  while IFS= read -r known; do
    [ -n "$known" ] && echo "fuzz: $t: regression still failing (see ctest fuzz_replay.$t): $known"
  done <"$scratch/$t.known"
  if [ "$status" -ne 0 ] || [ ${#new[@]} -gt 0 ]; then
    failed=1
    echo "fuzz: $t FAILED (exit $status); see $log" >&2
    grep -m3 -E 'invariant broken|ERROR: |runtime error|SUMMARY' "$log" | sed 's/^/    /' >&2 || true
    for f in "${new[@]}"; do
      echo "    input: $f" >&2
    done
    if [ ${#new[@]} -gt 0 ]; then
      cat >&2 <<EOF
    To keep a failing input as a regression (replayed by ctest as fuzz_replay.$t):
      $build_dir/bin/fuzz_$t -minimize_crash=1 -runs=20000 -exact_artifact_path=/tmp/minimal ${new[0]}
      cp /tmp/minimal $root/fuzz/regressions/$t/<what-it-shows>
    PELMORA_FUZZ_TRACE=1 $build_dir/bin/fuzz_$t <input> prints the steps it decodes to.
EOF
    fi
  fi
done
exit "$failed"
