#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole suite. ctest starts the test servers and the
# virtual display itself (a fixture in the build folder) and stops them after the last test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

# Should ctest itself be interrupted, its cleanup never runs: stop the servers here as well.
trap 'bash "$root/tests/harness/servers.sh" stop "$build/test-servers"' EXIT
cd "$build"
ctest --output-on-failure --timeout 600 -j 2 "$@"
