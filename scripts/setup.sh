#!/usr/bin/env bash
# Installs every Debian package the programs, tests and benchmarks need; only missing ones.
# Idempotent and non-interactive; run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
  firebird3.0-server firebird3.0-utils firebird-dev
  libzip-dev libcurl4-openssl-dev libsimpleini-dev libxlsxwriter-dev libzint-dev
  python3 python3-pyftpdlib python3-aiosmtpd proftpd-core libwrap0 openssl
  zip unzip procps util-linux curl bc poppler-utils time
  xvfb xauth trayer
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # The server package asks for a SYSDBA password; the test harness and the demo set their own.
  echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # Server packages (Firebird, ProFTPD) must not start system services: the tests and the demo
  # start private instances on loopback ports. A policy file refuses every start during install.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    own_policy=1
  fi
  status=0
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null || status=$?
  if [ "$own_policy" = 1 ]; then $SUDO rm -f "$policy"; fi
  [ "$status" = 0 ] || exit "$status"
fi

# vsftpd conflicts with proftpd-core as a package (both provide the FTP service), so the tests'
# copy is unpacked into a folder of its own; the harness starts it by hand.
VSFTPD_DIR=/usr/local/lib/zv-vsftpd
if ! command -v vsftpd >/dev/null 2>&1 && [ ! -x "$VSFTPD_DIR/usr/sbin/vsftpd" ]; then
  tmp=$(mktemp -d)
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  (cd "$tmp" && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get download -qq vsftpd </dev/null 2>&1 | grep -v unsandboxed || true)
  $SUDO mkdir -p "$VSFTPD_DIR"
  $SUDO dpkg-deb -x "$tmp"/vsftpd_*.deb "$VSFTPD_DIR"
  rm -rf "$tmp"
fi
