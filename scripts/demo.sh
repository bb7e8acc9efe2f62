#!/usr/bin/env bash
# Installs what is missing, builds, and starts the backup tool on a demo product folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

export ZV_NO_POWEROFF=1
demo=${ZV_DEMO_DIR:-$root/demo}
mkdir -p "$demo"
cp -f "$build/src/backup/Backup" "$demo/"
echo "Demo product folder: $demo"
exec "$demo/Backup" "$@"
