#!/usr/bin/env bash
# Packing a 1 GiB backup-like file: our archive layer against Info-ZIP "zip -6" on the same file,
# alternating, best of ROUNDS each. Ours reads the archive back and syncs it before it takes its
# name, so zip's side is timed with its own test ("unzip -t") and a sync of the archive too.
# Prints time and size ratios; the last line is the time ratio.
#   bench/archive/run.sh [SIZE_MIB] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
size=${1:-1024}
rounds=${2:-2}
work=$(mktemp -d /tmp/zv-bench-archive.XXXXXX)
trap 'rm -rf "$work"' EXIT

g++ -O2 -std=c++20 -fPIC -I"$root/src" "$here/pack.cpp" "$root/src/platform/archive/ZipArchive.cpp" \
  "$root/src/platform/archive/PrivateFiles.cpp" "$root/src/platform/core/Error.cpp" $(pkg-config --cflags --libs Qt6Core libzip) -o "$work/pack"
/usr/bin/python3 "$here/gen_backup.py" "$work/BKP.FBK" "$size"

now() { date +%s.%N; }
best_ours=999999; best_theirs=999999
for ((r = 0; r < rounds; r++)); do
  rm -f "$work/ours.zip" "$work/theirs.zip"
  sync
  t0=$(now); "$work/pack" "$work/ours.zip" "$work/BKP.FBK"; t1=$(now)
  (cd "$work" && zip -6 -q theirs.zip BKP.FBK && unzip -tq theirs.zip >/dev/null && sync theirs.zip); t2=$(now)
  ours=$(echo "$t1 - $t0" | bc -l); theirs=$(echo "$t2 - $t1" | bc -l)
  echo "round $r: ours ${ours}s, zip -6 ${theirs}s"
  best_ours=$(echo "if ($ours < $best_ours) $ours else $best_ours" | bc -l)
  best_theirs=$(echo "if ($theirs < $best_theirs) $theirs else $best_theirs" | bc -l)
done
unzip -tq "$work/ours.zip" >/dev/null
so=$(stat -c %s "$work/ours.zip"); st=$(stat -c %s "$work/theirs.zip")
echo "input $(stat -c %s "$work/BKP.FBK") bytes; archive ours $so, zip -6 $st"
printf 'size ratio (ours/zip -6, target <= 1.01): %.4f\n' "$(echo "$so / $st" | bc -l)"
printf 'time ratio (ours/zip -6, target <= 1.05): %.4f\n' "$(echo "$best_ours / $best_theirs" | bc -l)"
