#!/usr/bin/env bash
# Uploading 1 GiB on loopback to pyftpdlib in active mode: our FTP layer against "curl -T" to the
# same server, alternating, best of ROUNDS each. The last line is the throughput ratio.
#   bench/ftp/run.sh [SIZE_MIB] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
size=${1:-1024}
rounds=${2:-2}
work=$(mktemp -d /tmp/zv-bench-ftp.XXXXXX)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

g++ -O2 -std=c++20 -fPIC -I"$root/src" "$here/upload.cpp" "$root/src/platform/ftp/FtpSession.cpp" \
  "$root/src/platform/core/Error.cpp" $(pkg-config --cflags --libs Qt6Core libcurl) -o "$work/upload"
head -c $((size * 1024 * 1024)) /dev/urandom >"$work/payload.bin"
mkdir "$work/srv"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -u bench -P bench-pw -d "$work/srv" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 50); do
  /usr/bin/python3 -c "import socket,sys; s=socket.socket(); sys.exit(s.connect_ex(('127.0.0.1',$port)))" && break
  sleep 0.1
done

now() { date +%s.%N; }
best_ours=999999; best_theirs=999999
for ((r = 0; r < rounds; r++)); do
  rm -f "$work/srv/"*.bin
  t0=$(now); "$work/upload" 127.0.0.1 "$port" bench bench-pw "$work/payload.bin"; t1=$(now)
  curl -s --ftp-port - -u bench:bench-pw -T "$work/payload.bin" "ftp://127.0.0.1:$port/theirs.bin"; t2=$(now)
  cmp -s "$work/payload.bin" "$work/srv/ours.bin" || { echo "our upload differs" >&2; exit 1; }
  ours=$(echo "$t1 - $t0" | bc -l); theirs=$(echo "$t2 - $t1" | bc -l)
  echo "round $r: ours ${ours}s, curl -T ${theirs}s"
  best_ours=$(echo "if ($ours < $best_ours) $ours else $best_ours" | bc -l)
  best_theirs=$(echo "if ($theirs < $best_theirs) $theirs else $best_theirs" | bc -l)
done
mb=$(echo "$size * 1048576 / 1000000" | bc -l)
printf 'throughput ours %.1f MB/s, curl -T %.1f MB/s\n' "$(echo "$mb / $best_ours" | bc -l)" "$(echo "$mb / $best_theirs" | bc -l)"
printf 'throughput ratio (ours/curl -T, target >= 0.95): %.4f\n' "$(echo "$best_theirs / $best_ours" | bc -l)"
