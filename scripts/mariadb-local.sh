#!/usr/bin/env bash
# A MariaDB server of our own in one folder, listening on loopback only: the tests'
# throwaway server, the benchmark's, and the demo database of a simulated run.
#   mariadb-local.sh start DIR [PORT]   creates the data folder when missing, starts the
#                                       server (a free port from 33306 up when none is
#                                       given) and prints its port
#   mariadb-local.sh sql DIR            runs the SQL on standard input as the server's
#                                       root (over the folder's socket only)
#   mariadb-local.sh stop DIR           stops the server (clean shutdown, then a kill)
set -euo pipefail
cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start DIR [PORT] | sql DIR | stop DIR" >&2
  exit 2
fi
for tool in mariadbd mariadb-install-db mariadb mariadb-admin; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "/usr/sbin/$tool" ]; then
    echo "MariaDB is not installed ($tool is missing): run scripts/install-deps.sh" >&2
    exit 3
  fi
done
PATH=$PATH:/usr/sbin
me=$(id -un)
sock="$dir/mysqld.sock"

alive() { [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; }
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$cmd" in
start)
  mkdir -p "$dir"
  if alive; then cat "$dir/port"; exit 0; fi
  if [ ! -d "$dir/data/mysql" ]; then
    # root has no password: it is reached only through the socket in this folder.
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" --user="$me" --skip-test-db \
        --skip-name-resolve --auth-root-authentication-method=normal \
        --innodb-log-file-size=8M >"$dir/install.log" 2>&1; then
      cat "$dir/install.log" >&2
      exit 1
    fi
  fi
  port=${3:-}
  for attempt in 1 2 3 4 5; do
    if [ -z "${3:-}" ]; then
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
        echo "$port"
        exit 0
      fi
      alive || break
      sleep 0.05
    done
    if alive; then kill -KILL "$(cat "$dir/server.pid")" 2>/dev/null || true; fi
    # Another program took the port meanwhile: try another one.
    [ -z "${3:-}" ] || break
  done
  echo "The MariaDB server in $dir did not start:" >&2
  tail -n 20 "$dir/error.log" >&2
  exit 1
  ;;
sql)
  exec mariadb --no-defaults --socket="$sock" -uroot --default-character-set=utf8mb4 --batch
  ;;
stop)
  if alive; then
    pid=$(cat "$dir/server.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
  ;;
*)
  echo "usage: $0 start DIR [PORT] | sql DIR | stop DIR" >&2
  exit 2
  ;;
esac
