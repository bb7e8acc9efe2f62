#!/usr/bin/env bash
# Installs what is missing, builds, starts the test servers, runs the whole suite, stops them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

servers=$(mktemp -d /tmp/zv-servers.XXXXXX)
xpids=()
cleanup() {
  for p in "${xpids[@]}"; do kill "$p" 2>/dev/null || true; done
  bash "$root/tests/harness/servers.sh" stop "$servers"
  rm -rf "$servers"
}
trap cleanup EXIT
bash "$root/tests/harness/servers.sh" start "$servers"

# The notification-area tests (label gui) run on a virtual display with a tray host.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$servers/display" 2>/dev/null &
xpids+=($!)
for _ in $(seq 50); do [ -s "$servers/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$servers/display")"
trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
xpids+=($!)
# shellcheck disable=SC1091
source "$servers/env"

export QT_QPA_PLATFORM=offscreen
export ZV_NO_POWEROFF=1
cd "$build"
ctest --output-on-failure --timeout 600 -j 2 "$@"
