#!/usr/bin/env bash
# Throwaway servers for the test suite, on loopback only.
#   servers.sh start DIR   starts them and writes DIR/env (shell assignments to source)
#   servers.sh stop DIR    stops whatever DIR/pids lists
# Firebird: a private server with its own folder, security database and a password made for
# the run. FTP: pyftpdlib serving DIR/ftp. SMTP: an aiosmtpd sink writing into DIR/smtp.
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?folder}
FBLIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
FBETC=/etc/firebird/3.0
PY=/usr/bin/python3

free_port() {
  "$PY" - <<'PYEOF'
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PYEOF
}

wait_port() { # port seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if "$PY" -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); sys.exit(s.connect_ex(('127.0.0.1', $1)))" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

stop() {
  [ -f "$dir/pids" ] || return 0
  while read -r pid; do
    [ -n "$pid" ] || continue
    kill -TERM "$pid" 2>/dev/null || true
  done <"$dir/pids"
  sleep 0.5
  while read -r pid; do
    [ -n "$pid" ] || continue
    kill -KILL "$pid" 2>/dev/null || true
  done <"$dir/pids"
  rm -f "$dir/pids"
}

start_firebird() {
  local fb="$dir/firebird" port pw
  rm -rf "$fb"
  mkdir -p "$fb"/{lock,tmp,data}
  cp "$FBETC"/{firebird.conf,databases.conf,plugins.conf,fbtrace.conf} "$fb"/
  for d in intl plugins lib UDF firebird.msg; do ln -s "$FBLIB/$d" "$fb/$d"; done
  port=$(free_port)
  pw="T$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  cat >>"$fb/firebird.conf" <<CONF

RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $fb/security3.fdb
CONF
  sed -i "s|^security.db = .*|security.db = $fb/security3.fdb|" "$fb/databases.conf"
  FIREBIRD="$fb" isql-fb -q >/dev/null <<SQL
create database '$fb/security3.fdb';
SQL
  FIREBIRD="$fb" isql-fb -q -user SYSDBA "$fb/security3.fdb" >/dev/null <<SQL
input /usr/share/firebird/3.0/security.sql;
create or alter user SYSDBA password '$pw' using plugin Srp;
commit;
SQL
  chown -R firebird:firebird "$fb"
  chmod 700 "$fb"
  # The server must reach its folder through the test folder.
  chmod o+x "$dir"
  su -s /bin/sh firebird -c "FIREBIRD='$fb' FIREBIRD_LOCK='$fb/lock' FIREBIRD_TMP='$fb/tmp' exec /usr/sbin/firebird" \
    >"$fb/server.out" 2>&1 &
  echo $! >>"$dir/pids"
  if ! wait_port "$port" 20; then
    echo "firebird did not start; see $fb/server.out and $fb/firebird.log" >&2
    return 1
  fi
  {
    echo "export ZV_FB_HOST=127.0.0.1"
    echo "export ZV_FB_PORT=$port"
    echo "export ZV_FB_USER=SYSDBA"
    echo "export ZV_FB_PASSWORD=$pw"
    echo "export ZV_FB_DATADIR=$fb/data"
    echo "export ZV_FB_CLIENTLIB=/usr/lib/x86_64-linux-gnu/libfbclient.so.2"
  } >>"$dir/env"
}

start_ftp() {
  local port root="$dir/ftp"
  rm -rf "$root"; mkdir -p "$root"
  port=$(free_port)
  "$PY" -m pyftpdlib -i 127.0.0.1 -p "$port" -w -u zvtest -P zvtest-ftp -d "$root" >"$dir/ftp.out" 2>&1 &
  echo $! >>"$dir/pids"
  wait_port "$port" 20 || { echo "ftp server did not start" >&2; return 1; }
  {
    echo "export ZV_FTP_HOST=127.0.0.1"
    echo "export ZV_FTP_PORT=$port"
    echo "export ZV_FTP_USER=zvtest"
    echo "export ZV_FTP_PASSWORD=zvtest-ftp"
    echo "export ZV_FTP_ROOT=$root"
  } >>"$dir/env"
}

start_smtp() {
  local port spool="$dir/smtp"
  rm -rf "$spool"; mkdir -p "$spool"
  port=$(free_port)
  "$PY" -m aiosmtpd -n -l "127.0.0.1:$port" -c aiosmtpd.handlers.Mailbox "$spool/mbox" >"$dir/smtp.out" 2>&1 &
  echo $! >>"$dir/pids"
  wait_port "$port" 20 || { echo "smtp sink did not start" >&2; return 1; }
  {
    echo "export ZV_SMTP_HOST=127.0.0.1"
    echo "export ZV_SMTP_PORT=$port"
    echo "export ZV_SMTP_MAILBOX=$spool/mbox"
  } >>"$dir/env"
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    stop
    : >"$dir/env"
    start_firebird
    start_ftp
    start_smtp
    echo "export ZV_TEST_SERVERS=1" >>"$dir/env"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
