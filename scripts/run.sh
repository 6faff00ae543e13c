#!/bin/sh
# Sets up, builds and starts the editor.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build
exec ./build/ui/kestrovan "$@"
