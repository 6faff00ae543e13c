#!/bin/sh
# Installs the Debian packages the build, the tests and the test peers need.
# vsftpd is a real FTP server for the link tests: they run it from a
# configuration of their own on a free port, whatever its package starts.
set -eu
PKGS="cmake ninja-build g++ clang libclang-rt-dev qt6-base-dev libcurl4-openssl-dev \
libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyftpdlib busybox-static \
vsftpd xvfb xauth fonts-dejavu-core"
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
