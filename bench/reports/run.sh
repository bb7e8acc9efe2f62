#!/usr/bin/env bash
# Report explorer: selecting each of 200 folders of 50 reports until its list is painted, against
# the bare SELECT of that folder's rows through the Firebird layer, in one run.
#   bench/reports/run.sh [FOLDERS REPORTS]   (default: 200 50)
# Starts the test servers for the run. The bare select is each folder's query on its own
# (transaction, prepare, execute, fetch); the figure against the same select prepared once in one
# transaction is printed too; the ratio (explorer / bare select) comes last.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${ZV_BENCH_DIR:-/tmp/zv-bench-explorer}
build="$work/build"
pastas=${1:-200}
relatorios=${2:-50}

mkdir -p "$work"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" --target zv_bench_explorer -j2 >/dev/null

bash "$root/tests/harness/servers.sh" start "$work/srv" >/dev/null
trap 'bash "$root/tests/harness/servers.sh" stop "$work/srv" >/dev/null' EXIT
# shellcheck disable=SC1091
source "$work/srv/env"
banco="$ZV_FB_DATADIR/bench-explorer.fdb"
alvo="$ZV_FB_HOST/$ZV_FB_PORT:$banco"
rm -f "$banco"
isql() { isql-fb -q -user "$ZV_FB_USER" -password "$ZV_FB_PASSWORD" "$@"; }
printf "create database '%s' default character set WIN1252;\ncommit;\n" "$alvo" | isql
isql -i "$root/tests/fixtures/repositorio-relatorios.sql" "$alvo"
isql -ch UTF8 "$alvo" <<SQL
set term ^ ;
execute block as
  declare p integer = 1;
  declare r integer;
begin
  while (p <= $pastas) do
  begin
    insert into FR_PASTAS values (:p, 'Pasta ' || lpad(:p, 4, '0'), 0);
    r = 1;
    while (r <= $relatorios) do
    begin
      insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TAMANHO, TIPO, MODIFICADO)
        values (:p, 0, 'Relatório ' || lpad(:r, 3, '0') || ' da pasta ' || :p, 0, 0, 46000 + :r / 24.0);
      r = r + 1;
    end
    p = p + 1;
  end
end^
set term ; ^
commit;
SQL

QT_QPA_PLATFORM=offscreen "$build/zv_bench_explorer" "$alvo" "$ZV_FB_USER" "$ZV_FB_PASSWORD" "$ZV_FB_CLIENTLIB" 7
