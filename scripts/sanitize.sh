#!/bin/sh
# Builds every target again with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, as a debug build of its own in build-sanitize
# without the benchmarks, and runs the whole test suite there. Any report of
# either sanitizer fails the run, whether it came from a test or from a
# process a test started; the reports are printed at the end.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
out=build-sanitize
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVAN_SANITIZE=ON -DKESTROVAN_BENCH=OFF
cmake --build "$out"
reports="$(pwd)/$out/sanitizer-reports"
# The sanitizers split their options at ':' and ' ', so the folder is put in
# quotes for them: the checkout may lie under a path holding either. A quote
# cannot be escaped there, so the path takes the kind of quote it lacks.
case "$reports" in
  *\'*\"*|*\"*\'*) echo "the sanitizers cannot be given a path holding both kinds of quote: $reports" >&2; exit 2 ;;
  *\'*) q='"' ;;
  *) q="'" ;;
esac
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$q$reports/asan$q"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$q$reports/ubsan$q"
status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir "$out" --output-on-failure -j "$(nproc)" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "the sanitizers reported the faults above"
  exit 1
fi
exit "$status"
