#!/bin/sh
# Sets up, builds and runs every test, then the fuzz targets where clang is
# (for FUZZ_SECONDS each; 0 skips them).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
if command -v clang++ >/dev/null 2>&1 && [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ]; then
  ./scripts/fuzz.sh
fi
