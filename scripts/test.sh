#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build, and one with AddressSanitizer and UndefinedBehaviorSanitizer.
# The normal build also builds every benchmark and runs each one briefly;
# a third build (clang, build-fuzz) runs every fuzz target for a short,
# bounded time. A crash, a sanitizer report, a leak or a timeout fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
status=0
LSAN_SUPP="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
run_suite() {
  local dir=$1; shift
  rm -f "$dir/ctest.log" # a log of an earlier run must not stand in for this one
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  if ! cmake --build "$dir" -j "$jobs"; then
    echo "CI: the build in $dir failed"; status=1; return
  fi
  # The tests run offline, in a network namespace of their own.
  (scripts/isolated-tests.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" | tee "$dir/ctest.log"
   exit "${PIPESTATUS[0]}") || status=1
}

# One closing line over both test runs: "tests: N passed, N failed, N
# skipped" (ctest counts a skipped test as passed; here it is not), after
# the suites that skipped. A run without ctest's summary line (the build
# failed, ctest died) counts as one failure.
summarise() {
  local passed=0 failed=0 skipped=0 dir line total bad skips
  for dir in "$@"; do
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir/ctest.log" 2>/dev/null | tail -n 1 || true)
    if [ -z "$line" ]; then
      echo "CI: no test summary in $dir/ctest.log"
      failed=$((failed + 1)); status=1; continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    # Skipped tests: "  12 - Suite.Name (Skipped)" after "did not run".
    skips=$(sed -nE 's/^[[:space:]]*[0-9]+ - ([^ ]+) \(Skipped\)$/\1/p' "$dir/ctest.log" || true)
    if [ -n "$skips" ]; then
      echo "skipped in $dir:"
      sed -E 's/\..*//' <<<"$skips" | sort | uniq -c | awk '{ printf "  %s (%d)\n", $2, $1 }'
      skipped=$((skipped + $(wc -l <<<"$skips")))
    fi
    passed=$((passed + total - bad)); failed=$((failed + bad))
  done
  passed=$((passed - skipped))
  echo "tests: $passed passed, $failed failed, $skipped skipped"
}

# Each benchmark once, as briefly as it allows; the live-capture one (three
# seconds a case) with one case only.
bench_filter() {
  case $1 in
    bench_vesk_live) echo 'live_read/rate:0/buffer:1000000/ring:1' ;;
    *) echo '.' ;;
  esac
}
run_benches() {
  local dir=$1 bin name
  for bin in "$dir"/bench/bench_*; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    if ! "$bin" --benchmark_min_time=0.01 --benchmark_filter="$(bench_filter "$name")" \
         >"$dir/bench/$name.log" 2>&1; then
      echo "benchmark $name failed:"; tail -n 30 "$dir/bench/$name.log"; status=1
    fi
  done
}

# Seeds a fuzz target starts from, besides what earlier runs in this build
# directory found: its folder fuzz/seeds/<target>/ in the repository.
fuzz_seeds() {
  [ ! -d "$PWD/fuzz/seeds/$1" ] || echo "$PWD/fuzz/seeds/$1"
  case $1 in
    fuzz_vesk_savefile) echo "$PWD/tests/data" ;;
  esac
}
# Every fuzz target runs in a network namespace of its own, with only a
# loopback that is down: whatever an input makes it do, nothing leaves the
# machine. Without root, a user namespace gives the right to make it.
isolated() {
  if [ "$(id -u)" -eq 0 ]; then unshare -n -- "$@"; else unshare -r -n -- "$@"; fi
}
fuzz_one() {
  local bin=$1 seconds=$2 name dir
  name=$(basename "$bin")
  dir=$(dirname "$bin")
  mkdir -p "$dir/corpus/$name" "$dir/artifacts/$name"
  # shellcheck disable=SC2046
  if ! LSAN_OPTIONS="$LSAN_SUPP" ASAN_OPTIONS=detect_leaks=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       isolated "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
       -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name/" \
       "$dir/corpus/$name" $(fuzz_seeds "$name") >"$dir/$name.log" 2>&1; then
    echo "fuzz target $name found a fault (input in $dir/artifacts/$name/):"
    grep -A 40 -m 1 -E '^==[0-9]+==|runtime error|^SUMMARY' "$dir/$name.log" || tail -n 40 "$dir/$name.log"
    return 1
  fi
}
run_fuzz() {
  local dir=$1 seconds=$2 bin failed=0
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_FUZZ=ON -DVESK_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  local pids=()
  for bin in "$dir"/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    fuzz_one "$bin" "$seconds" & pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
      wait "${pids[0]}" || failed=1; pids=("${pids[@]:1}")
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ $failed -eq 0 ] || status=1
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_BENCH=ON
run_benches build
LSAN_OPTIONS="$LSAN_SUPP" \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON
run_fuzz build-fuzz 10
summarise build build-asan
[ $status -eq 0 ] || echo "CI: a build, test, benchmark or fuzz run failed (see above)"
exit $status
