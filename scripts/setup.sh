#!/usr/bin/env bash
# Installs every Debian package the programs, tests and benchmarks need; only missing ones.
# Idempotent and non-interactive; run as root (or with sudo available).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  firebird3.0-server firebird3.0-utils firebird-dev
  libzip-dev libcurl4-openssl-dev libsimpleini-dev libxlsxwriter-dev libzint-dev
  python3 python3-pyftpdlib python3-aiosmtpd
  zip unzip procps util-linux curl bc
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
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
