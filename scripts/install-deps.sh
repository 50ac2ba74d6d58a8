#!/usr/bin/env bash
# Installs the Debian packages that building and testing both programs need.
# Does nothing when every package is already installed.
set -euo pipefail

packages=(
  # marker: Windows cross-build, Wine, virtual display, screenshots, input
  g++-mingw-w64-x86-64-posix wine wine64 libwine fonts-wine fonts-wqy-microhei
  xvfb xfonts-base xdotool imagemagick x11-utils
  # marker: several monitors (a nested X server with Xinerama heads)
  xserver-xephyr
  # marker: per-pixel alpha is blended only under a compositing manager
  picom
  # updater: Qt 5, a local FTP server for tests and the demo
  qtbase5-dev qtbase5-dev-tools python3-pyftpdlib xauth libx11-dev
  # updater: HTTP(S) test server, test certificates, signed manifests
  nginx-light openssl minisign libsodium-dev pkg-config
  # updater: SHA-256 of fetched files with the processor's SHA instructions
  libssl-dev
  # updater: transfers (libcurl), binary deltas (zstd)
  libcurl4-openssl-dev libzstd-dev
  # updater tests: an HTTP proxy, a SOCKS5 proxy, FTP over TLS (pyftpdlib's
  # and vsftpd, a server that demands the TLS session be reused)
  tinyproxy dante-server python3-openssl vsftpd
  # updater tests: a file system that forgets unsynced data at a power cut
  fuse3 libfuse3-dev
  # updater: fuzzing the manifest reader (clang's libFuzzer and sanitizers)
  clang libclang-rt-14-dev
  # both
  cmake g++ make googletest curl procps
  # updater for Windows: Debian's source packages (scripts/windows-deps.sh)
  dpkg-dev autoconf automake libtool ninja-build
  # both: the layout check of the C++ sources
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"

# Tests start their own servers on free ports of 127.0.0.1; a system FTP
# server that the package started would only listen on port 21 for nothing.
if [[ " ${missing[*]} " == *" vsftpd "* ]]; then
  if [ -d /run/systemd/system ]; then
    $SUDO systemctl disable --now vsftpd >/dev/null 2>&1 || true
  else
    $SUDO update-rc.d vsftpd disable >/dev/null 2>&1 || true
    $SUDO service vsftpd stop >/dev/null 2>&1 || true
  fi
fi
