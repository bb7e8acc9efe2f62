#!/usr/bin/env bash
# Throwaway servers for the test suite, on loopback only.
#   servers.sh start DIR          starts them and writes DIR/env (shell assignments to source)
#   servers.sh fixture-start DIR  the same, unless the environment already names running ones
#   servers.sh stop DIR           stops whatever DIR/pids lists and removes their folders
# The servers' folders live in a folder made for them under /tmp (others may only pass through
# it), since the accounts the servers run as must reach them; DIR/runtime names it.
# Firebird: a private server with its own folder, security database and a password made for
# the run. FTP: pyftpdlib serving DIR/ftp, and the production daemons vsftpd and ProFTPD, each
# with an account locked into its folder and one that is not. SMTP: an aiosmtpd sink writing
# into DIR/smtp.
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
  # Stale values would send a later test to ports nobody listens on.
  rm -f "$dir/env"
  if [ -f "$dir/pids" ]; then
    stop_pids
  fi
  if [ -f "$dir/runtime" ]; then
    local old
    old=$(cat "$dir/runtime")
    # Only a folder this script made.
    case "$old" in /tmp/zv-servers.*) rm -rf "$old" ;; esac
    rm -f "$dir/runtime"
  fi
}

stop_pids() {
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
  local fb="$run/firebird" port pw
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
    echo "export ZV_FB_CLIENTLIB=$FB_CLIENTLIB"
  } >>"$dir/env.new"
}

start_ftp() {
  local port root="$run/ftp"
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
  } >>"$dir/env.new"
}

# The account the vsftpd instances log in with: vsftpd checks passwords only through PAM, so it
# is a local account (no shell, no home); PAM's default stack checks it.
FTP_ACCOUNT=zvftp
FTP_ACCOUNT_PASSWORD=zvtest-ftp

vsftpd_bin() {
  command -v vsftpd 2>/dev/null || echo /usr/local/lib/zv-vsftpd/usr/sbin/vsftpd
}

# start_vsftpd NAME CHROOT(YES|NO): one standalone instance serving RUNTIME/NAME/home.
start_vsftpd() {
  local name=$1 chroot=$2 base="$run/$1" port var
  var=$(echo "$name" | tr 'a-z' 'A-Z')
  rm -rf "$base"; mkdir -p "$base/home" "$base/empty"
  # Several harnesses may start at once: one of them at a time touches the account files.
  (
    flock 9
    id -u "$FTP_ACCOUNT" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir / --shell /usr/sbin/nologin "$FTP_ACCOUNT"
    echo "$FTP_ACCOUNT:$FTP_ACCOUNT_PASSWORD" | chpasswd
  ) 9>/run/lock/zv-test-ftp-account.lock
  chown "$FTP_ACCOUNT" "$base/home"
  port=$(free_port)
  cat >"$base/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=077
local_root=$base/home
chroot_local_user=$chroot
allow_writeable_chroot=YES
secure_chroot_dir=$base/empty
pam_service_name=zv-test-vsftpd
userlist_enable=NO
tcp_wrappers=NO
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
port_enable=YES
connect_from_port_20=NO
pasv_enable=YES
pasv_address=127.0.0.1
xferlog_enable=YES
log_ftp_protocol=YES
vsftpd_log_file=$base/vsftpd.log
CONF
  "$(vsftpd_bin)" "$base/vsftpd.conf" >"$base/out" 2>&1 &
  echo $! >>"$dir/pids"
  wait_port "$port" 20 || { echo "vsftpd ($name) did not start; see $base/out" >&2; return 1; }
  {
    echo "export ZV_${var}_HOST=127.0.0.1"
    echo "export ZV_${var}_PORT=$port"
    echo "export ZV_${var}_USER=$FTP_ACCOUNT"
    echo "export ZV_${var}_PASSWORD=$FTP_ACCOUNT_PASSWORD"
    echo "export ZV_${var}_ROOT=$base/home"
    echo "export ZV_${var}_LOG=$base/vsftpd.log"
  } >>"$dir/env.new"
}

# One standalone ProFTPD with two accounts of its own (no local accounts): "zvpreso" is locked
# into its folder, "zvlivre" is not. Sessions run as nobody.
start_proftpd() {
  local base="$run/proftpd" port pw hash uid gid
  rm -rf "$base"; mkdir -p "$base/preso" "$base/livre"
  uid=$(id -u nobody); gid=$(id -g nobody)
  chown "$uid:$gid" "$base/preso" "$base/livre"
  pw="P$(head -c 9 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  hash=$(openssl passwd -6 "$pw")
  {
    echo "zvpreso:$hash:$uid:$gid::$base/preso:/bin/false"
    echo "zvlivre:$hash:$uid:$gid::$base/livre:/bin/false"
  } >"$base/passwd"
  # A group of its own, so that only its member is locked in.
  echo "zvpresos:x:64999:zvpreso" >"$base/group"
  chmod 600 "$base/passwd" "$base/group"
  port=$(free_port)
  cat >"$base/proftpd.conf" <<CONF
ServerName "zv-test"
ServerType standalone
DefaultServer on
Port $port
DefaultAddress 127.0.0.1
SocketBindTight on
UseIPv6 off
User nobody
Group nogroup
Umask 077
MaxInstances 50
PidFile $base/proftpd.pid
ScoreboardFile $base/proftpd.scoreboard
DelayTable none
WtmpLog off
UseReverseDNS off
SystemLog $base/proftpd.log
TransferLog $base/xfer.log
AuthPAM off
AuthOrder mod_auth_file.c
AuthUserFile $base/passwd
AuthGroupFile $base/group
RequireValidShell off
DefaultRoot ~ zvpresos
AllowOverwrite on
CONF
  proftpd --nodaemon -c "$base/proftpd.conf" >"$base/out" 2>&1 &
  echo $! >>"$dir/pids"
  wait_port "$port" 20 || { echo "proftpd did not start; see $base/out" >&2; return 1; }
  local who
  for who in preso livre; do
    {
      echo "export ZV_PROFTPD_${who^^}_HOST=127.0.0.1"
      echo "export ZV_PROFTPD_${who^^}_PORT=$port"
      echo "export ZV_PROFTPD_${who^^}_USER=zv$who"
      echo "export ZV_PROFTPD_${who^^}_PASSWORD=$pw"
      echo "export ZV_PROFTPD_${who^^}_ROOT=$base/$who"
    } >>"$dir/env.new"
  done
}

start_smtp() {
  local port spool="$run/smtp"
  rm -rf "$spool"; mkdir -p "$spool"
  port=$(free_port)
  "$PY" -m aiosmtpd -n -l "127.0.0.1:$port" -c aiosmtpd.handlers.Mailbox "$spool/mbox" >"$dir/smtp.out" 2>&1 &
  echo $! >>"$dir/pids"
  wait_port "$port" 20 || { echo "smtp sink did not start" >&2; return 1; }
  {
    echo "export ZV_SMTP_HOST=127.0.0.1"
    echo "export ZV_SMTP_PORT=$port"
    echo "export ZV_SMTP_MAILBOX=$spool/mbox"
  } >>"$dir/env.new"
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
  echo "export DISPLAY=$display" >>"$dir/env.new"
}

start_all() {
  mkdir -p "$dir"
  stop
  run=$(mktemp -d /tmp/zv-servers.XXXXXX)
  echo "$run" >"$dir/runtime"
  # The accounts of Firebird and the FTP daemons pass through it to their own folders.
  chmod 711 "$run"
  : >"$dir/env.new"
  start_firebird
  start_ftp
    start_vsftpd vsftpd_preso YES
    start_vsftpd vsftpd_livre NO
    start_proftpd
  start_smtp
  start_display
  echo "export ZV_TEST_SERVERS=1" >>"$dir/env.new"
  # Readers see the whole file or none.
  mv "$dir/env.new" "$dir/env"
}

# A failed start leaves nothing running behind.
stop_on_failure() {
  local status=$?
  [ "$status" = 0 ] || stop
}

case "$cmd" in
  start)
    trap stop_on_failure EXIT
    start_all
    ;;
  fixture-start)
    # A script that sourced a harness's env before ctest already runs servers for the suite.
    if [ "${ZV_TEST_SERVERS:-}" = 1 ]; then
      echo "test servers given by the environment; none started"
      exit 0
    fi
    trap stop_on_failure EXIT
    start_all
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|fixture-start|stop DIR" >&2; exit 2 ;;
esac
