# Private Firebird 3 servers on loopback, each in a folder of its own (sourced by the test
# harness and the demo).
FB_MULTIARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
FB_LIB=/usr/lib/$FB_MULTIARCH/firebird/3.0
FB_CLIENTLIB=/usr/lib/$FB_MULTIARCH/libfbclient.so.2
FB_ETC=/etc/firebird/3.0
FB_PY=/usr/bin/python3

fb_free_port() {
  "$FB_PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

fb_wait_port() { # port seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if "$FB_PY" -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); sys.exit(s.connect_ex(('127.0.0.1', $1)))" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# fb_prepare DIR PORT PASSWORD [SQL]: lays out the server folder with its own security database;
# SQL (user statements) runs on that database before the server starts.
fb_prepare() {
  local fb=$1 port=$2 pw=$3 extra=${4:-}
  rm -rf "$fb"
  mkdir -p "$fb"/{lock,tmp,data}
  cp "$FB_ETC"/{firebird.conf,databases.conf,plugins.conf,fbtrace.conf} "$fb"/
  local d
  for d in plugins lib UDF firebird.msg; do ln -s "$FB_LIB/$d" "$fb/$d"; done
  # Character sets load only from a real folder (a linked one leaves WIN1252 and others missing).
  mkdir -p "$fb/intl"
  cp "$FB_LIB/intl/libfbintl.so" "$fb/intl/"
  cp "$FB_ETC/fbintl.conf" "$fb/intl/"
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
$extra
commit;
SQL
  chown -R firebird:firebird "$fb"
  chmod 700 "$fb"
}

# fb_reachable DIR: fails, naming the folder in the way, when user firebird cannot reach DIR.
# Nothing is widened here: put the server's folders under a parent made for them (mode 711).
fb_reachable() {
  local p="" part
  local -a parts
  IFS=/ read -ra parts <<<"${1#/}"
  for part in "${parts[@]}"; do
    p="$p/$part"
    if ! setpriv --reuid=firebird --regid=firebird --init-groups test -x "$p" 2>/dev/null; then
      echo "user firebird cannot pass through $p (to reach $1): choose a folder it can reach" >&2
      return 1
    fi
  done
}

# fb_launch DIR PORT PIDFILE: starts the server as user firebird and waits for its port.
fb_launch() {
  local fb=$1 port=$2 pidfile=$3
  fb_reachable "$fb" || return 1
  # setpriv changes user without a parent process in between, so the recorded pid is the
  # server's own and stopping it stops the server.
  setpriv --reuid=firebird --regid=firebird --init-groups \
    env FIREBIRD="$fb" FIREBIRD_LOCK="$fb/lock" FIREBIRD_TMP="$fb/tmp" /usr/sbin/firebird \
    >"$fb/server.out" 2>&1 </dev/null &
  echo $! >>"$pidfile"
  if ! fb_wait_port "$port" 20; then
    echo "firebird did not start; see $fb/server.out and $fb/firebird.log" >&2
    return 1
  fi
}
