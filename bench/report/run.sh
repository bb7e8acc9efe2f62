#!/usr/bin/env bash
# List report by city to PDF: quiravel-export reading the rows from a Firebird database, filling
# and writing the PDF, against drawing the same texts straight with QPdfWriter, in the same run.
#   bench/report/run.sh [ROWS...]   (default: 10000 100000)
# Uses the Firebird server of ZV_FB_* when set, else starts the test servers for the run.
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
cmake --build "$build" --target zv_bench_report quiravel-export -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen
exporter=$(find "$build" -type f -name quiravel-export -perm -u+x | head -n1)

if [ -z "${ZV_FB_HOST:-}" ]; then
  root=$(cd "$here/../.." && pwd)
  bash "$root/tests/harness/servers.sh" start "$work/srv" >/dev/null
  trap 'bash "$root/tests/harness/servers.sh" stop "$work/srv" >/dev/null' EXIT
  # shellcheck disable=SC1091
  source "$work/srv/env"
fi

# The benchmark layout reading its rows from the CLIENTES table.
layout="$work/list-by-city-db.fr3"
python3 - "$here/list-by-city.fr3" "$layout" <<'PY'
import sys
xml = open(sys.argv[1], encoding='utf-8').read()
data = ('<TfrxDataPage Name="Data" Height="1000" Width="1000">\n'
        '    <TfrxIBXQuery Name="Clientes" UserName="Q1" SQL.Text="select CODIGO, NOME, CIDADE, VALOR from CLIENTES order by CODIGO"/>\n'
        '  </TfrxDataPage>\n  ')
i = xml.index('<TfrxReportPage')
open(sys.argv[2], 'w', encoding='utf-8').write(xml[:i] + data + xml[i:])
PY

# A database with the same rows the straight side draws (see makeRow in bench_report.cpp).
make_database() {
  local rows=$1 db="$ZV_FB_DATADIR/bench-report-$1.fdb"
  rm -f "$db"
  isql-fb -q -user "$ZV_FB_USER" -password "$ZV_FB_PASSWORD" >/dev/null <<SQL
create database '$ZV_FB_HOST/$ZV_FB_PORT:$db' default character set UTF8;
create table CLIENTES (CODIGO bigint, NOME varchar(60), CIDADE varchar(20), VALOR numeric(15,2));
set term ^ ;
execute block as
  declare i bigint = 0;
  declare por_cidade bigint;
begin
  por_cidade = maxvalue(1, ($rows + 59) / 60);
  while (i < $rows) do begin
    insert into CLIENTES values (:i + 1, 'Cliente número ' || (:i + 1) || ' da lista',
      'Cidade ' || lpad(:i / :por_cidade + 1, 2, '0'), (mod(:i * 7919, 1000000) + 1) / 100.00);
    i = i + 1;
  end
end^
set term ; ^
commit;
SQL
  echo "$db"
}

# Runs one command; prints "seconds peak_kib".
measure() {
  local log="$work/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log" | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$wall $rss"
}

ratio=""
for rows in "${sizes[@]}"; do
  db=$(make_database "$rows")
  # Who goes first alternates between two rounds; the best of each side counts.
  best_o=""; best_s=""; peak_o=0; peak_s=0
  for round in 1 2; do
    if ((round == 1)); then order=(ours straight); else order=(straight ours); fi
    for side in "${order[@]}"; do
      if [ "$side" = ours ]; then
        cmd=("$exporter" "$ZV_FB_HOST/$ZV_FB_PORT:$db" "$ZV_FB_USER" "$ZV_FB_PASSWORD" --client "$ZV_FB_CLIENTLIB"
             --layout "$layout" --format pdf --output "$work/ours-$rows.pdf")
      else
        cmd=("$build/zv_bench_report" straight "$rows" "$here/list-by-city.fr3" "$work/straight-$rows.pdf")
      fi
      rm -f "$work/$side-$rows.pdf"
      read -r t m < <(measure "${cmd[@]}")
      if [ ! -s "$work/$side-$rows.pdf" ]; then
        echo "the $side side failed: ${cmd[*]}" >&2
        "${cmd[@]}" >&2 || true
        exit 1
      fi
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
