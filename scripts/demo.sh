#!/usr/bin/env bash
# Installs what is missing, builds, starts a private Firebird server with a demo product
# database, lays out a demo product folder beside a copy of Backup and opens the wizard, and
# opens the report generator Quiravel on the same database as the product's main module would.
# Run as root (installs packages, starts the server as user firebird). Ends the server on exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target Backup --target Quiravel

# shellcheck source=lib/firebird.sh
source "$root/scripts/lib/firebird.sh"
export ZV_NO_POWEROFF=1 # the demo never switches the machine off

# A folder made for the demo, outside the clone (whose parents, such as /root, the server's
# account may not pass through); others may only pass through it to the server's folders.
demo=${ZV_DEMO_DIR:-/var/tmp/zv-demo}
program="$demo/programa"  # the product's program folder, with Backup beside its settings
dados="$demo/dados"       # databases, as the server sees them
backups="$demo/backups"   # default backup folder: the server writes here
server="$demo/firebird"
mkdir -p "$program" "$dados" "$backups"
chmod 711 "$demo"

pw() { head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n'; }
port=$(fb_free_port)
sysdba=$(pw); produto=$(pw); logdb=$(pw)
pids="$demo/pids"
: >"$pids"
cleanup() {
  while read -r p; do kill -TERM "$p" 2>/dev/null || true; done <"$pids"
  sleep 0.5
  while read -r p; do kill -KILL "$p" 2>/dev/null || true; done <"$pids"
}
trap cleanup EXIT

# The product's accounts; databases are owned by them, as installations have it.
fb_prepare "$server" "$port" "$sysdba" "
create or alter user VAQYUX password '$produto' using plugin Srp;
create or alter user PIIROGJ1 password '$logdb' using plugin Srp;
commit;
grant create database to user VAQYUX;
grant create database to user PIIROGJ1;"
fb_launch "$server" "$port" "$pids"
chown firebird:firebird "$dados" "$backups"
# The server writes backups; the tool (run as root here) packs and removes them.
chmod 0750 "$dados" "$backups"

isql() { isql-fb -q "$@"; }
if [ ! -f "$dados/YUX.FDB" ]; then
  isql <<SQL
create database '127.0.0.1/$port:$dados/YUX.FDB' user VAQYUX password '$produto' page_size 8192 default character set WIN1252;
create table CLIENTES (CODIGO integer not null primary key, NOME varchar(60), SALDO numeric(15,2), DESDE date);
insert into CLIENTES values (1, 'Ana Souza', 1520.35, '2019-03-01');
insert into CLIENTES values (2, 'João da Silva', -20.00, '2021-11-15');
insert into CLIENTES values (3, 'Maria Conceição', 0, '2024-06-30');
commit;
SQL
  # The report repository tables the product database carries, with a few folders.
  isql -user VAQYUX -password "$produto" -i "$root/tests/fixtures/repositorio-relatorios.sql" "127.0.0.1/$port:$dados/YUX.FDB"
  isql -ch UTF8 -user VAQYUX -password "$produto" "127.0.0.1/$port:$dados/YUX.FDB" <<SQL
insert into FR_PASTAS values (0, 'Sistema', 0);
insert into FR_PASTAS values (1, 'Vendas', 0);
insert into FR_PASTAS values (2, 'Financeiro', 0);
insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TAMANHO, TIPO, MODIFICADO) values (1, 0, 'Clientes por Saldo', 0, 0, 46000.75);
insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TAMANHO, TIPO, MODIFICADO) values (1, 0, 'Vendas do Mês', 0, 0, 46001.5);
insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TAMANHO, TIPO, MODIFICADO) values (2, 0, 'Contas a Receber', 0, 1, 46002.25);
insert into FR_RELATORIOS (PASTA, CODIGO, NOME, TAMANHO, TIPO, MODIFICADO) values (0, 0, 'Usuários', 0, 0, 45900.0);
insert into FR_MODELOS (SISTEMA, CODIGO, NOME) values ('S', 0, 'Retrato');
insert into FR_MODELOS (SISTEMA, CODIGO, NOME) values ('N', 0, 'Paisagem');
commit;
SQL
fi
if [ ! -f "$dados/SYSTEM.DAT" ]; then
  isql <<SQL
create database '127.0.0.1/$port:$dados/SYSTEM.DAT' user PIIROGJ1 password '$logdb' page_size 8192;
create table EVENTOS (ID integer not null primary key, QUANDO timestamp, TEXTO varchar(200));
insert into EVENTOS values (1, current_timestamp, 'Instalação de demonstração');
commit;
SQL
fi

cp -f "$build/src/backup/Backup" "$program/"
cp -f "$build/src/reports/Quiravel" "$program/"
# The product's connection file: product "YUX" on this server.
cat >"$program/yuxcon.ini" <<INI
[YUX]
Caminho=$dados/YUX.FDB
[SERVIDOR]
PROTOCOLO=2
NOME=127.0.0.1
PORTA=$port
INI
# Passwords of the tool's own database accounts, for this demo server only.
umask 077
cat >"$program/BackupContas.ini" <<INI
[Banco]
SYSDBA=$sysdba
VAQYUX=$produto
PIIROGJ1=$logdb
INI
umask 022
if [ ! -f "$program/Backup.ini" ]; then
  printf '[Agenda]\nPASTAPADRAO=%s/\n' "$backups" >"$program/Backup.ini"
  chmod 600 "$program/Backup.ini"
fi

echo "Demo product folder: $program (database $dados/YUX.FDB on 127.0.0.1/$port)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the wizard runs on the offscreen platform; press Ctrl-C to end." >&2
  export QT_QPA_PLATFORM=offscreen
fi
# The report generator as the product's main module starts it: database, user, password,
# client library (a Windows name: the platform's default library is used), edit mode, no
# start-up folder or report.
"$program/Quiravel" "127.0.0.1/$port:$dados/YUX.FDB" VAQYUX "$produto" GDS32.DLL S '<>' '<>' &
echo $! >>"$pids"
"$program/Backup" "$@" &
echo $! >>"$pids"
wait $! || true
