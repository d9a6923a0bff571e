#!/usr/bin/env bash
# Load figures of trelvado-server on loopback at several board sizes: for each size a fresh store
# is filled with that many players in one bulk insert, then wrk runs against the reads (getBoard
# page 1 and the middle page, getMyInfo, getOnlineCount, getUsers2) and the writes ("startGame"
# with the "gameData" of its result, and "openGame" with the "saveName" of a new player, each pair
# pipelined on one connection), beside nginx serving a file of the size of the getBoard reply.
# Prints one table row per run; "ops/s" counts whole pairs (results or registrations a second);
# a run's errors are wrk's socket errors, HTTP errors and replies whose "status" is not 1.
#
#   bench/server_load.sh          (make bench-server)
#
# Settings by environment: STORE=sqlite|postgresql (default sqlite; postgresql runs SERVERS
# servers, default 2, behind nginx), SIZES ("10000 100000 1000000"), DURATION (10s),
# CONNECTIONS ("64"), WRK_THREADS (4), PLAYERS (512: those the requests come from),
# SERVER_FLAGS (more settings of the server), TRELVADO_SERVER (the program: another build's to
# compare), ONLY (a regular expression: only the runs whose name it matches, e.g. "nginx|gameData").
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/local_services.sh

STORE=${STORE:-sqlite}
SIZES=${SIZES:-10000 100000 1000000}
DURATION=${DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-64}
WRK_THREADS=${WRK_THREADS:-4}
PLAYERS=${PLAYERS:-512}
SERVERS=${SERVERS:-2}
OFFSET=11
TV_SERVER=${TRELVADO_SERVER:-build/bin/trelvado-server}
[ -x "$TV_SERVER" ] || tv_fail "$TV_SERVER is missing: run make build first"
command -v wrk >/dev/null || tv_fail "wrk is missing: run scripts/setup.sh"
[ "$STORE" = sqlite ] && SERVERS=1

tv_make_run_dir
case $STORE in
  sqlite) ;;
  postgresql) tv_start_postgres ;;
  *) tv_fail "STORE=$STORE: want sqlite or postgresql" ;;
esac

stop_pid() {  # pid: stops one process this script started and forgets it
  local pid=$1 kept=() p
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for p in "${TV_PIDS[@]}"; do [ "$p" = "$pid" ] || kept+=("$p"); done
  TV_PIDS=("${kept[@]}")
}

# Every request of the run comes from a few hundred devices: the per-device limits are lifted.
server_pids=()
start_servers() {  # store
  local i upstreams=""
  server_pids=()
  for i in $(seq 1 "$SERVERS"); do
    tv_start_server "$1" "server$i" --hash-offset "$OFFSET" --rate-limit 1000000 \
      --rate-burst 1000000 --quiet ${SERVER_FLAGS:-}
    server_pids+=("${TV_PIDS[-1]}")
    upstreams+="    server 127.0.0.1:$TV_SERVER_PORT;"$'\n'
  done
  server_port=$TV_SERVER_PORT
  if [ "$SERVERS" -gt 1 ]; then
    unset TV_NGINX_PORT
    tv_start_nginx balancer <<CONF
  upstream trelvado {
$upstreams    keepalive 256;
  }
  server {
    listen 127.0.0.1:@PORT@;
    location / {
      proxy_pass http://trelvado;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }
  }
CONF
    server_pids+=("${TV_PIDS[-1]}")
    server_port=$TV_NGINX_PORT
  fi
}
stop_servers() {
  local i
  for ((i = ${#server_pids[@]} - 1; i >= 0; i--)); do stop_pid "${server_pids[$i]}"; done
  server_pids=()
}

# wrk's summary lines to: requests/s, p99 in ms, errors.
figures() {
  awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000
      return v
    }
    /Requests\/sec:/ { rps = $2 }
    /^ +99%/ { p99 = ms($2) }
    /Socket errors:/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx responses:/ { errors += $5 }
    /^failed_replies/ { errors += $2 }
    END { printf "%.0f %.2f %d", rps, p99, errors }'
}

run() {  # name, url, paths file, reply check, requests per line
  local out
  if [ -n "${ONLY:-}" ] && ! [[ $1 =~ $ONLY ]]; then return; fi
  out=$(TV_WRK_THREADS=$WRK_THREADS wrk -t "$WRK_THREADS" -c "$connections" -d "$DURATION" \
    --latency -s bench/wrk/paths.lua "$2" -- "$3" "$4" 2>&1) || tv_fail "wrk failed: $out"
  echo "$out" >"$TV_RUN/wrk-$size-$1-$connections.txt"
  read -r rps p99 errors <<<"$(figures <<<"$out")"
  printf '| %9d | %-30s | %5d | %10d | %8d | %7.2f | %6d |\n' "$size" "$1" "$connections" \
    "$rps" "$((rps / ${5:-1}))" "$p99" "$errors"
}

mkdir -p "$TV_RUN/static"
chmod -R a+rX "$TV_RUN/static"
nginx_port=""
echo "$(nproc) cores; store $STORE ($SERVERS server(s)); $TV_SERVER; $PLAYERS players asking;" \
  "wrk $WRK_THREADS threads, $DURATION a run; $(uptime)"
echo
echo "|   players | run                            | conns | requests/s |    ops/s |  p99 ms | errors |"
echo "|----------:|--------------------------------|------:|-----------:|---------:|--------:|-------:|"
echo "/board.json" >"$TV_RUN/static.txt"
for size in $SIZES; do
  case $STORE in
    sqlite) store="sqlite:$TV_RUN/server-$size.sqlite" ;;
    postgresql)
      PGOPTIONS="-c client_min_messages=warning" psql -q "$TV_PG_URL" \
        -c "DROP SCHEMA public CASCADE; CREATE SCHEMA public;" >/dev/null
      store=$TV_PG_URL
      ;;
  esac
  # The first start makes the schema and the residents; the crowd goes in while it is stopped.
  start_servers "$store"
  stop_servers
  python3 bench/server_seed.py bulk "$store" "$size"
  start_servers "$store"
  python3 bench/server_seed.py "http://127.0.0.1:$server_port/" "$OFFSET" "$PLAYERS" "$TV_RUN"
  cp "$TV_RUN/board.json" "$TV_RUN/static/board.json"
  chmod a+r "$TV_RUN/static/board.json"
  if [ -z "$nginx_port" ]; then
    unset TV_NGINX_PORT
    tv_start_nginx static <<CONF
  server {
    listen 127.0.0.1:@PORT@;
    root $TV_RUN/static;
    location / { default_type application/json; }
  }
CONF
    nginx_port=$TV_NGINX_PORT
  fi
  board_bytes=$(wc -c <"$TV_RUN/board.json")
  for connections in $CONNECTIONS; do
    url="http://127.0.0.1:$server_port"
    run "nginx, static file ($board_bytes B)" "http://127.0.0.1:$nginx_port" "$TV_RUN/static.txt" none
    run "getBoard page 1" "$url" "$TV_RUN/board.txt" json
    run "getBoard middle page" "$url" "$TV_RUN/middle.txt" json
    run "getMyInfo" "$url" "$TV_RUN/myinfo.txt" json
    run "getOnlineCount" "$url" "$TV_RUN/online.txt" json
    run "getUsers2" "$url" "$TV_RUN/users2.txt" json
    python3 bench/server_seed.py "$url/" "$OFFSET" games "$TV_RUN"
    run "startGame + gameData" "$url" "$TV_RUN/games.txt" json 2
    run "openGame + saveName (new)" "$url" "$TV_RUN/register.txt" json 2
  done
  stop_servers
done
echo
uptime
