#!/bin/sh
# Builds the libFuzzer targets with clang, those of the three binary parsers
# and of the readers of satellites.xml, KingOfSat pages and lamedb, and runs
# each for a bounded time (FUZZ_SECONDS, default 20; 0 skips fuzzing). A crash stops the
# script; copy the crash file into fuzz/crashes/, keeping its name (it starts
# with the target's name), so that the tests run it again through that target.
set -eu
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
case "$seconds" in
  ''|*[!0-9]*) echo "FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac
# libFuzzer takes a time limit of 0 as none at all.
if [ "$seconds" -eq 0 ]; then
  echo "fuzzing skipped (FUZZ_SECONDS=0)"
  exit 0
fi
out=fuzz-build
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DKESTROVAN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out"
"$out/fuzz/fuzz_seeds" "$out/seeds"
for name in allch dvbs antenna satellites_xml kingofsat lamedb; do
  mkdir -p "$out/corpus/$name" "$out/artifacts"
  echo "fuzzing $name for ${seconds}s"
  "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$out/artifacts/$name-" "$out/corpus/$name" "$out/seeds/$name" \
    2>"$out/fuzz_$name.log" || { tail -40 "$out/fuzz_$name.log"; echo "fuzz_$name found a crash: see $out/artifacts"; exit 1; }
done
echo "fuzzing found nothing"
