#!/usr/bin/env bash
# A MariaDB server of our own in one folder, listening on loopback only: the tests'
# throwaway server, the benchmark's, and the demo database of a simulated run.
#   mariadb-local.sh start DIR [PORT] [--owner PID [--throwaway]]
#       creates the data folder when missing, starts the server (a free port from 33306
#       up when none is given) and prints its port. With --owner the server is stopped
#       when that process ends, however it ends; with --throwaway its folder goes too.
#   mariadb-local.sh sql DIR
#       runs the SQL on standard input as the server's root (over the folder's socket
#       only: root has no password and no network access)
#   mariadb-local.sh stop DIR
#       stops the server (a clean shutdown, then a kill)
set -euo pipefail
usage() {
  echo "usage: $0 start DIR [PORT] [--owner PID [--throwaway]] | sql DIR | stop DIR" >&2
  exit 2
}
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || usage
shift 2
PATH=$PATH:/usr/sbin
for tool in mariadbd mariadb-install-db mariadb mariadb-admin; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "MariaDB is not installed ($tool is missing): run scripts/install-deps.sh" >&2
    exit 3
  fi
done
me=$(id -un)
sock="$dir/mysqld.sock"

alive() { [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; }
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

stop_server() {
  if alive; then
    local pid
    pid=$(cat "$dir/server.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
}

case "$cmd" in
start)
  want_port="" owner="" throwaway=0
  while [ $# -gt 0 ]; do
    case "$1" in
    --owner) owner=${2:-}; [ $# -ge 2 ] || usage; shift 2 ;;
    --throwaway) throwaway=1; shift ;;
    *) want_port=$1; shift ;;
    esac
  done
  mkdir -p "$dir"
  if alive; then cat "$dir/port"; exit 0; fi
  if [ ! -d "$dir/data/mysql" ]; then
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" --user="$me" --skip-test-db \
        --skip-name-resolve --auth-root-authentication-method=normal \
        --innodb-log-file-size=8M >"$dir/install.log" 2>&1; then
      cat "$dir/install.log" >&2
      exit 1
    fi
  fi
  for attempt in 1 2 3 4 5; do
    port=$want_port
    if [ -z "$port" ]; then
      port=$((33306 + RANDOM % 200))
      while port_taken "$port"; do port=$((port + 1)); done
    fi
    : >"$dir/error.log"
    mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --pid-file="$dir/mysqld.pid" \
      --port="$port" --bind-address=127.0.0.1 --user="$me" --skip-name-resolve --skip-log-bin \
      --innodb-buffer-pool-size=32M --innodb-log-file-size=8M --log-error="$dir/error.log" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    echo "$port" >"$dir/port"
    for _ in $(seq 1 1200); do
      if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then
        if [ -n "$owner" ]; then
          # The watcher runs in a session of its own: it outlives this script, not the owner.
          setsid bash "$0" watch "$dir" "$owner" "$throwaway" </dev/null >/dev/null 2>&1 &
        fi
        echo "$port"
        exit 0
      fi
      alive || break
      sleep 0.05
    done
    stop_server
    # Another program may have taken the port meanwhile: try another one.
    [ -z "$want_port" ] || break
  done
  echo "The MariaDB server in $dir did not start:" >&2
  tail -n 20 "$dir/error.log" >&2
  exit 1
  ;;
watch)
  owner=${1:-}
  throwaway=${2:-0}
  [ -n "$owner" ] || usage
  while kill -0 "$owner" 2>/dev/null; do sleep 1; done
  stop_server
  if [ "$throwaway" = 1 ]; then rm -rf "$dir"; fi
  ;;
sql)
  exec mariadb --no-defaults --socket="$sock" -uroot --default-character-set=utf8mb4 --batch
  ;;
stop)
  stop_server
  ;;
*)
  usage
  ;;
esac
