#!/usr/bin/env bash
# Throwaway servers for the test suite, on loopback only.
#   servers.sh start DIR   starts them and writes DIR/env (shell assignments to source)
#   servers.sh stop DIR    stops whatever DIR/pids lists
# Firebird: a private server with its own folder, security database and a password made for
# the run. FTP: pyftpdlib serving DIR/ftp. SMTP: an aiosmtpd sink writing into DIR/smtp.
# Display: Xvfb with the trayer tray host, exported as DISPLAY.
set -euo pipefail

cmd=${1:?start|stop}
dir=${2:?folder}
PY=/usr/bin/python3
# shellcheck source=../../scripts/lib/firebird.sh
source "$(dirname "$0")/../../scripts/lib/firebird.sh"

free_port() { fb_free_port; }
wait_port() { fb_wait_port "$@"; }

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
  port=$(free_port)
  pw="T$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  fb_prepare "$fb" "$port" "$pw"
  fb_launch "$fb" "$port" "$dir/pids"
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

# A virtual display with a tray host, for the notification-area tests (label gui).
start_display() {
  if ! command -v Xvfb >/dev/null || ! command -v trayer >/dev/null; then
    echo "Xvfb or trayer missing: the gui tests will fail (scripts/setup.sh installs them)" >&2
    return 0
  fi
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.out" 2>&1 &
  echo $! >>"$dir/pids"
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  local display=":$(head -n1 "$dir/display")"
  DISPLAY=$display trayer --edge bottom --align right --widthtype request --height 32 >"$dir/trayer.out" 2>&1 &
  echo $! >>"$dir/pids"
  echo "export DISPLAY=$display" >>"$dir/env"
}

case "$cmd" in
  start)
    mkdir -p "$dir"
    stop
    : >"$dir/env"
    start_firebird
    start_ftp
    start_smtp
    start_display
    echo "export ZV_TEST_SERVERS=1" >>"$dir/env"
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
