# Sourced by scripts/scale_out.sh and bench/server_load.sh: a throw-away PostgreSQL, game
# servers and nginx, each a plain child process of the calling script with everything in one
# temporary folder ($TV_RUN), all stopped and removed by tv_stop_all (set as the EXIT trap).
# shellcheck shell=bash

TV_PIDS=()

tv_fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

tv_make_run_dir() {
  TV_RUN=$(mktemp -d "${TMPDIR:-/tmp}/trelvado-run-XXXXXX")
  chmod 755 "$TV_RUN"
  trap tv_stop_all EXIT
  trap 'exit 130' INT TERM
}

tv_stop_all() {
  local i pid
  # Last started first: nginx, then the game servers (they drain), then PostgreSQL.
  for ((i = ${#TV_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${TV_PIDS[$i]}
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  TV_PIDS=()
  [ -n "${TV_RUN:-}" ] && rm -rf "$TV_RUN"
}

tv_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

tv_wait_port() {  # port, what, pid
  local i
  for i in $(seq 1 300); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    kill -0 "$3" 2>/dev/null || tv_fail "$2 exited before listening on port $1"
    sleep 0.05
  done
  tv_fail "$2 did not listen on port $1 within 15 s"
}

# PostgreSQL refuses to run as root: then it runs as the "postgres" user the package creates.
# setpriv execs in place, so the pid the script holds is PostgreSQL's own.
TV_AS_PG=()
if [ "$(id -u)" -eq 0 ]; then TV_AS_PG=(setpriv --reuid=postgres --regid=postgres --init-groups --); fi

# Sets TV_PG_URL. Durable settings (fsync on): this is what a deployment would run.
tv_start_postgres() {
  local bin dir password port
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$bin/initdb" ] || tv_fail "no PostgreSQL under /usr/lib/postgresql (run scripts/setup.sh)"
  dir="$TV_RUN/postgres"
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  echo "$password" >"$dir/password"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/password"
  "${TV_AS_PG[@]}" "$bin/initdb" -D "$dir/data" -U trelvado --pwfile="$dir/password" \
    -A scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
    tv_fail "initdb failed: $(tail -n 5 "$dir/initdb.log")"
  rm -f "$dir/password"
  port=$(tv_free_port)
  "${TV_AS_PG[@]}" "$bin/postgres" -D "$dir/data" -p "$port" -c listen_addresses=127.0.0.1 \
    -c unix_socket_directories="$dir" -c max_connections=300 >"$dir/postgres.log" 2>&1 &
  TV_PIDS+=($!)
  tv_wait_port "$port" PostgreSQL $!
  local i
  for i in $(seq 1 100); do
    "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" && break
    sleep 0.1
  done
  PGPASSWORD=$password "$bin/createdb" -h 127.0.0.1 -p "$port" -U trelvado trelvado ||
    tv_fail "createdb failed"
  TV_PG_URL="postgresql://trelvado:$password@127.0.0.1:$port/trelvado"
}

# Starts one trelvado-server on a free port with the given store; sets TV_SERVER_PORT.
tv_start_server() {  # store, name, extra flags...
  local store=$1 name=$2
  shift 2
  TV_SERVER_PORT=$(tv_free_port)
  "$TV_SERVER" --listen "127.0.0.1:$TV_SERVER_PORT" --store "$store" "$@" \
    >"$TV_RUN/$name.log" 2>&1 &
  TV_PIDS+=($!)
  tv_wait_port "$TV_SERVER_PORT" "$name" $!
}

# nginx as a plain process with its prefix in the run folder; the http block's body comes from
# stdin, the listening port is TV_NGINX_PORT (chosen here when unset).
tv_start_nginx() {  # name
  local name=$1 dir="$TV_RUN/$1" kind
  mkdir -p "$dir/temp"
  TV_NGINX_PORT=${TV_NGINX_PORT:-$(tv_free_port)}
  {
    echo "daemon off; worker_processes ${TV_NGINX_WORKERS:-auto}; pid $dir/nginx.pid;"
    echo "error_log $dir/error.log warn; worker_rlimit_nofile 65536;"
    echo "events { worker_connections 8192; }"
    echo "http {"
    echo "  access_log off;"
    for kind in client_body proxy fastcgi uwsgi scgi; do
      echo "  ${kind}_temp_path $dir/temp/$kind;"
    done
    sed "s/@PORT@/$TV_NGINX_PORT/g"
    echo "}"
  } >"$dir/nginx.conf"
  /usr/sbin/nginx -p "$dir/" -c "$dir/nginx.conf" -e "$dir/error.log" >>"$dir/error.log" 2>&1 &
  TV_PIDS+=($!)
  tv_wait_port "$TV_NGINX_PORT" "nginx ($name)" $!
}
