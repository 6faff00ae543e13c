#!/bin/sh
# Sets up and builds the editor and the sample set (not the tests or the
# benchmarks), then starts the editor. A folder given is opened at start; a
# relative one is taken from the directory this command was run in.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$root"
  ./scripts/setup.sh
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target kestrovan sample_set
)
exec "$root/build/ui/kestrovan" "$@"
