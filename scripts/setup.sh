#!/bin/sh
# Installs the Debian packages the build, the tests and the test peers need.
set -eu
PKGS="cmake ninja-build g++ clang libclang-rt-dev qt6-base-dev libcurl4-openssl-dev \
libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyftpdlib busybox-static \
xvfb xauth fonts-dejavu-core"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y --no-install-recommends $missing
fi
