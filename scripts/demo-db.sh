#!/usr/bin/env bash
# The demo project database of a simulated run: our sample projects in a MariaDB server
# of its own on loopback (127.0.0.1), kept in the per-user data folder.
#   demo-db.sh up [PID]  starts it (creating and filling it the first time), gives its
#                     read-only account a fresh random password and points the
#                     simulated profile's settings at it; it stops when process PID
#                     (the run script) ends, whatever ends it
#   demo-db.sh down   stops it
# The browser's own password (the access code) is made once and kept, as the builders'
# group would publish it, in DBpassword.txt beside the data.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${TARVIK_CLI:-build/app/tarvik-cli}
dir="${XDG_DATA_HOME:-$HOME/.local/share}/morvanta/tarvik/demo-db"
db=tarvik_demo
reader="'tarvik_reader'@'127.0.0.1'"

case "${1:-}" in
up)
  owner=()
  [ -z "${2:-}" ] || owner=(--owner "$2")
  port=$(bash scripts/mariadb-local.sh start "$dir" "${owner[@]}")
  if [ ! -f "$dir/DBpassword.txt" ]; then
    {
      echo "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4; USE $db;"
      cat data/projects-db/schema.sql data/projects-db/projects.sql
      echo "CREATE USER IF NOT EXISTS $reader; GRANT SELECT ON $db.* TO $reader;"
    } | bash scripts/mariadb-local.sh sql "$dir"
    (umask 077; od -An -tu1 -N5 /dev/urandom |
      awk '{ for (i = 1; i <= NF; i++) printf "%c", 97 + $i % 26 }' >"$dir/DBpassword.txt")
  fi
  # The account's password goes from here to the server and the settings on standard
  # input only: never on a command line, on screen or in a log.
  pw=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  printf "ALTER USER %s IDENTIFIED BY '%s';\n" "$reader" "$pw" | bash scripts/mariadb-local.sh sql "$dir"
  "$cli" --simulate projects configure --host 127.0.0.1 --port "$port" --database "$db" \
    --user tarvik_reader >/dev/null
  printf '%s\n' "$pw" | "$cli" --simulate projects password >/dev/null
  "$cli" --simulate projects access-code <"$dir/DBpassword.txt" >/dev/null
  echo "Demo project database on 127.0.0.1:$port (menu Database -> Users' projects browser)."
  echo "The browser's password is in $dir/DBpassword.txt"
  ;;
down)
  bash scripts/mariadb-local.sh stop "$dir"
  ;;
*)
  echo "usage: $0 up [PID] | down" >&2
  exit 2
  ;;
esac
