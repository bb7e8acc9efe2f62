#!/usr/bin/env bash
# Full backup with validation: our run against fbsvcmgr doing the same backup and restore.
#   bench/firebird/run.sh [SIZE_MB=500] [ROUNDS=2]
# Starts a private server (tests/harness/servers.sh), generates a database of about SIZE_MB,
# then alternates ours/theirs with verbose off and on. Prints our time over theirs; ratio last.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
size_mb=${1:-500}
rounds=${2:-2}
work=${ZV_BENCH_DIR:-/tmp/zv-bench-firebird}
build="$work/build"

mkdir -p "$work"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target zv_bench_backup -j2 >/dev/null

bash "$root/tests/harness/servers.sh" start "$work/servers" >/dev/null
stop_servers() { bash "$root/tests/harness/servers.sh" stop "$work/servers"; }
trap stop_servers EXIT
# shellcheck disable=SC1091
source "$work/servers/env"
srv="$ZV_FB_HOST/$ZV_FB_PORT"
db="$ZV_FB_DATADIR/bench.fdb"
bkp="$ZV_FB_DATADIR/bench.fbk"

# About 250 bytes a row with its index entry.
rows=$((size_mb * 1024 * 1024 / 250))
echo "generating $rows rows (~${size_mb} MB)..." >&2
isql-fb -q -user "$ZV_FB_USER" -password "$ZV_FB_PASSWORD" >/dev/null <<SQL
create database '$srv:$db' page_size 8192 default character set UTF8;
create table dados (id integer not null primary key, a varchar(100), b varchar(60),
  n numeric(18,4), d timestamp);
commit;
set term ^;
execute block as
  declare i integer = 0;
begin
  while (i < $rows) do
  begin
    insert into dados values (:i, lpad(:i, 100, 'abcdefghij'), 'texto ' || :i,
      :i * 1.2345, dateadd(:i second to timestamp '2020-01-01 00:00:00'));
    i = i + 1;
  end
end^
set term ;^
commit;
SQL
ls -l "$db" >&2

now() { date +%s.%N; }
ours() { # verbose
  "$build/zv_bench_backup" "$srv" "$db" "$bkp" "$ZV_FB_USER" "$ZV_FB_PASSWORD" "$1" >/dev/null
}
theirs() { # verbose
  local v=()
  [ "$1" = 1 ] && v=(-verbose)
  fbsvcmgr "$srv:service_mgr" -user "$ZV_FB_USER" -password "$ZV_FB_PASSWORD" \
    -action_backup -dbname "$db" -bkp_file "$bkp" "${v[@]}" >/dev/null
  fbsvcmgr "$srv:service_mgr" -user "$ZV_FB_USER" -password "$ZV_FB_PASSWORD" \
    -action_restore -bkp_file "$bkp" -dbname "$db.validando" -res_page_size 8192 -res_create "${v[@]}" >/dev/null
  rm -f "$db.validando"
}
timed() { local t0; t0=$(now); "$@"; echo "$(now) - $t0" | bc -l; }

declare -A total=([o0]=0 [t0]=0 [o1]=0 [t1]=0)
for ((r = 1; r <= rounds; r++)); do
  for v in 0 1; do
    # Who goes first alternates too, so that neither side always meets the other's cache state.
    if ((r % 2)); then
      o=$(timed ours $v); t=$(timed theirs $v)
    else
      t=$(timed theirs $v); o=$(timed ours $v)
    fi
    total[o$v]=$(echo "${total[o$v]} + $o" | bc -l)
    total[t$v]=$(echo "${total[t$v]} + $t" | bc -l)
    printf 'round %d verbose %d: ours %.2f s, fbsvcmgr %.2f s\n' "$r" "$v" "$o" "$t"
  done
done
q=$(echo "${total[o0]} / ${total[t0]}" | bc -l)
w=$(echo "${total[o1]} / ${total[t1]}" | bc -l)
printf 'verbose off: ours %.2f s / fbsvcmgr %.2f s = %.3f (target 1.03)\n' "${total[o0]}" "${total[t0]}" "$q"
printf 'verbose on:  ours %.2f s / fbsvcmgr %.2f s = %.3f (target 1.05)\n' "${total[o1]}" "${total[t1]}" "$w"
printf 'ratio: verbose off %.3f, verbose on %.3f\n' "$q" "$w"
