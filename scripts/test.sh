#!/usr/bin/env bash
# Installs what is missing, builds, starts the test servers, runs the whole suite, stops them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

servers=$(mktemp -d /tmp/zv-servers.XXXXXX)
trap 'bash "$root/tests/harness/servers.sh" stop "$servers"; rm -rf "$servers"' EXIT
bash "$root/tests/harness/servers.sh" start "$servers"
# shellcheck disable=SC1091
source "$servers/env"

export QT_QPA_PLATFORM=offscreen
export ZV_NO_POWEROFF=1
cd "$build"
ctest --output-on-failure --timeout 600 -j 2 "$@"
