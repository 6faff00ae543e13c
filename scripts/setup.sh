#!/bin/sh
# Installs the Debian packages the build, the tests and the test peers need.
# vsftpd is a real FTP server for the link tests: they run it from a
# configuration of their own on a free port, whatever its package starts.
set -eu
PKGS="cmake ninja-build g++ clang libclang-rt-dev qt6-base-dev libcurl4-openssl-dev libexpat1-dev \
libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyftpdlib busybox-static \
vsftpd xvfb xauth fonts-dejavu-core"
# proftpd and pure-ftpd are real FTP servers for the link tests as well, but
# the FTP servers' packages conflict with one another: these two are only
# unpacked into UNPACKED (nothing of them is started, no user is made), and
# the libraries they are linked with are installed.
UNPACKED_PKGS="proftpd-core pure-ftpd"
UNPACKED=/opt/kestrovan-test-servers

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=""
install() {
  missing=""
  for q in "$@"; do
    dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed" || missing="$missing $q"
  done
  if [ -n "$missing" ]; then
    [ -n "$updated" ] || $SUDO apt-get update -q
    updated=yes
    $SUDO apt-get install -y --no-install-recommends $missing
  fi
}
install $PKGS

for p in $UNPACKED_PKGS; do
  [ -e "$UNPACKED/.unpacked-$p" ] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
  [ -n "$updated" ] || $SUDO apt-get update -q
  updated=yes
  dir=$(mktemp -d)
  chmod 755 "$dir"
  (cd "$dir" && apt-get download "$p")
  # The libraries among its dependencies, the first of each choice.
  libs=$(dpkg-deb -f "$dir"/*.deb Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g' | grep '^lib' || true)
  install $libs
  $SUDO mkdir -p "$UNPACKED"
  $SUDO dpkg-deb -x "$dir"/*.deb "$UNPACKED"
  $SUDO touch "$UNPACKED/.unpacked-$p"
  rm -rf "$dir"
done
