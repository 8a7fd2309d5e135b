#!/usr/bin/env bash
# Throwaway PostgreSQL servers for the tests, all below one folder (KIVO_TEST_POSTGRES_ROOT).
#
#   test-postgres.sh start          makes a cluster "main" with a database "kivo" in the folder
#                                   (an empty one KIVO_TEST_POSTGRES_ROOT names, else a new one),
#                                   starts it and prints the shell lines that point the tests at it
#   test-postgres.sh private NAME   a server of its own (a copy of the fresh cluster) for a test
#                                   that stops and starts it; prints its port
#   test-postgres.sh stop NAME      stops a server; start-again NAME starts it again on its port
#   test-postgres.sh stop-all       stops every server and removes the folder
#
# The servers listen only on 127.0.0.1 and on a socket folder inside the root folder, run with
# fsync off and ask for a password over TCP; the password lies in the password file PGPASSFILE
# names. The server refuses to run as root: when run as root, the servers run as the system user
# "postgres" (or "nobody").
set -euo pipefail

die() { echo "test-postgres: $*" >&2; exit 1; }

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
  if [ -x "$d/initdb" ]; then bindir=$d; break; fi
done
if [ -z "$bindir" ]; then
  initdb_path=$(command -v initdb || true)
  [ -n "$initdb_path" ] || die "PostgreSQL's initdb was not found (Debian package postgresql)"
  bindir=$(dirname "$(readlink -f "$initdb_path")")
fi

run_as=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then owner=postgres; else owner=nobody; fi
  run_as=(runuser -u "$owner" --)
fi

root=${KIVO_TEST_POSTGRES_ROOT:-}
cmd=${1:-}

pg() { (cd "$root" && "${run_as[@]}" "$bindir/$1" "${@:2}"); }

# Starts the server of a cluster folder on a port, or fails.
start_on() {
  local name=$1 port=$2
  pg pg_ctl -D "$root/$name" -l "$root/$name.log" -w -t 30 -s \
    -o "-c port=$port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$root/sock \
        -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=40 \
        -c shared_buffers=16MB" start >/dev/null 2>&1
}

# Starts a cluster on a free port; prints the port.
start_free() {
  local name=$1 port
  for _ in $(seq 1 30); do
    port=$((20000 + RANDOM % 30000))
    if start_on "$name" "$port"; then
      echo "$port" >"$root/$name.port"
      echo "$port"
      return 0
    fi
  done
  cat "$root/$name.log" >&2 || true
  die "no server could be started for $name"
}

case "$cmd" in
  start)
    [ -n "$root" ] || root=$(mktemp -d "${TMPDIR:-/tmp}/kivo-pg.XXXXXX")
    [ -d "$root" ] && [ -z "$(ls -A "$root")" ] || die "$root is no empty folder"
    chmod 700 "$root"
    mkdir "$root/sock"
    password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    printf '%s\n' "$password" >"$root/pwfile"
    chown -R "$owner" "$root"
    # As root the server's user must reach the folder: a TMPDIR inside a private home would not do.
    "${run_as[@]}" test -w "$root" ||
      die "$owner cannot write to $root; point TMPDIR at a folder every user can reach, such as /tmp"
    pg initdb -D "$root/main" -U kivo --pwfile="$root/pwfile" -A scram-sha-256 --auth-local=trust \
      -E UTF8 --locale=C -N >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; die "initdb failed"; }
    rm -f "$root/pwfile"
    # Private servers start from a copy of the fresh cluster.
    cp -a "$root/main" "$root/template"
    port=$(start_free main)
    pg psql -X -q -h "$root/sock" -p "$port" -U kivo -d postgres -c "CREATE DATABASE kivo" >/dev/null
    # The password file belongs to whoever runs the tests, readable by nobody else.
    umask 077
    printf '127.0.0.1:*:*:kivo:%s\n' "$password" >"$root/pgpass"
    echo "export KIVO_TEST_POSTGRES_ROOT='$root'"
    echo "export KIVO_TEST_POSTGRES='host=127.0.0.1 port=$port dbname=kivo user=kivo'"
    echo "export KIVO_TEST_POSTGRES_CTL='$(readlink -f "$0")'"
    echo "export PGPASSFILE='$root/pgpass'"
    ;;
  private)
    [ -n "$root" ] && [ -d "$root/template" ] || die "KIVO_TEST_POSTGRES_ROOT names no server folder"
    name=${2:?a name}
    [[ "$name" =~ ^[A-Za-z0-9_]+$ ]] || die "bad name $name"
    rm -rf "${root:?}/$name"
    cp -a "$root/template" "$root/$name"
    start_free "$name"
    ;;
  stop)
    name=${2:?a name}
    pg pg_ctl -D "$root/$name" -w -t 30 -s -m fast stop >/dev/null
    ;;
  start-again)
    name=${2:?a name}
    start_on "$name" "$(cat "$root/$name.port")" || die "$name did not start again"
    ;;
  stop-all)
    [ -n "$root" ] && [ -d "$root" ] || exit 0
    for data in "$root"/*/; do
      [ -f "$data/postmaster.pid" ] && pg pg_ctl -D "$data" -w -t 30 -s -m immediate stop >/dev/null 2>&1 || true
    done
    rm -rf "${root:?}"
    ;;
  *)
    die "usage: test-postgres.sh start | private NAME | stop NAME | start-again NAME | stop-all"
    ;;
esac
