#!/usr/bin/env bash
# List report by city to PDF: our fill and export against drawing the same texts straight with
# QPdfWriter, in the same run.
#   bench/report/run.sh [ROWS...]   (default: 10000 100000)
# Prints time and peak memory of each side; the ratio (ours / straight) at the largest size last.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${ZV_BENCH_DIR:-/tmp/zv-bench-report}
build="$work/build"
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000)

mkdir -p "$work"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" --target zv_bench_report -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen

# Runs one side; prints "seconds peak_kib".
measure() {
  local log="$work/time.log"
  /usr/bin/time -v -o "$log" "$build/zv_bench_report" "$@" 2>/dev/null
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log" | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$wall $rss"
}

ratio=""
for rows in "${sizes[@]}"; do
  # Who goes first alternates between two rounds; the best of each side counts.
  best_o=""; best_s=""; peak_o=0; peak_s=0
  for round in 1 2; do
    if ((round == 1)); then order=(ours straight); else order=(straight ours); fi
    for side in "${order[@]}"; do
      read -r t m < <(measure "$side" "$rows" "$here/list-by-city.fr3" "$work/$side-$rows.pdf")
      if [ "$side" = ours ]; then
        [ -z "$best_o" ] || (($(echo "$t < $best_o" | bc -l))) && best_o=$t
        ((m > peak_o)) && peak_o=$m
      else
        [ -z "$best_s" ] || (($(echo "$t < $best_s" | bc -l))) && best_s=$t
        ((m > peak_s)) && peak_s=$m
      fi
    done
  done
  pages=$(pdfinfo "$work/ours-$rows.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
  ratio=$(echo "$best_o / $best_s" | bc -l)
  printf '%7d rows, %5s pages: ours %6.2f s, %4d MB peak; straight %6.2f s, %4d MB peak; ours/straight %.2f (target 2.0)\n' \
    "$rows" "${pages:-?}" "$best_o" $((peak_o / 1024)) "$best_s" $((peak_s / 1024)) "$ratio"
done
printf 'ratio: %.2f\n' "$ratio"
