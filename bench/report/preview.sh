#!/usr/bin/env bash
# Preview of a generated list report: time until the first page is shown against the time of the
# whole fill, in one run.
#   bench/report/preview.sh [ROWS]   (default: 100000)
# Prints both times and, last, their ratio (first page / whole fill; target at most 0.05).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${ZV_BENCH_DIR:-/tmp/zv-bench-preview}
build="$work/build"
rows=${1:-100000}

mkdir -p "$work"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here/preview" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" --target zv_bench_preview -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen

out=$("$build/zv_bench_preview" "$rows" "$here/list-by-city.fr3")
echo "$out" | grep -v '^ratio'
echo "$out" | awk '/^ratio/ {print "ratio " $2}'
