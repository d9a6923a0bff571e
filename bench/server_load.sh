#!/usr/bin/env bash
# Load figures of trelvado-server on loopback: wrk against "getBoard" page 1, "getMyInfo" and
# "gameData" (each with the "startGame" that opens its pairing, pipelined on one connection), and
# in the same run nginx serving a file of the size of the getBoard reply, at each connection
# count. Prints one table row per run; a run's errors are wrk's socket errors, HTTP errors and
# replies whose "status" is not 1.
#
#   bench/server_load.sh          (make bench-server)
#
# Settings by environment: STORE=sqlite|postgresql (default sqlite), DURATION (30s),
# CONNECTIONS ("64 256"), WRK_THREADS (4), PLAYERS (1024), SERVER_FLAGS (more settings of the
# server, e.g. "--threads 64"), TRELVADO_SERVER (the program).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/local_services.sh

STORE=${STORE:-sqlite}
DURATION=${DURATION:-30s}
CONNECTIONS=${CONNECTIONS:-64 256}
WRK_THREADS=${WRK_THREADS:-4}
PLAYERS=${PLAYERS:-1024}
OFFSET=11
TV_SERVER=${TRELVADO_SERVER:-build/bin/trelvado-server}
[ -x "$TV_SERVER" ] || tv_fail "$TV_SERVER is missing: run make build first"
command -v wrk >/dev/null || tv_fail "wrk is missing: run scripts/setup.sh"

tv_make_run_dir
case $STORE in
  sqlite) store="sqlite:$TV_RUN/server.sqlite" ;;
  postgresql) tv_start_postgres; store=$TV_PG_URL ;;
  *) tv_fail "STORE=$STORE: want sqlite or postgresql" ;;
esac
# Every request of the run comes from a few hundred devices: the per-device limits are lifted.
tv_start_server "$store" server --hash-offset "$OFFSET" --rate-limit 1000000 --rate-burst 1000000 \
  --quiet ${SERVER_FLAGS:-}
server_port=$TV_SERVER_PORT
python3 bench/server_seed.py "http://127.0.0.1:$server_port/" "$OFFSET" "$PLAYERS" "$TV_RUN"

mkdir -p "$TV_RUN/static"
cp "$TV_RUN/board.json" "$TV_RUN/static/board.json"
chmod -R a+rX "$TV_RUN/static"
tv_start_nginx static <<CONF
  server {
    listen 127.0.0.1:@PORT@;
    root $TV_RUN/static;
    location / { default_type application/json; }
  }
CONF
nginx_port=$TV_NGINX_PORT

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

run() {  # name, url, paths file, reply check
  local out
  out=$(TV_WRK_THREADS=$WRK_THREADS wrk -t "$WRK_THREADS" -c "$connections" -d "$DURATION" \
    --latency -s bench/wrk/paths.lua "$2" -- "$3" "$4" 2>&1) || tv_fail "wrk failed: $out"
  echo "$out" >"$TV_RUN/wrk-$1-$connections.txt"
  read -r rps p99 errors <<<"$(figures <<<"$out")"
  printf '| %-34s | %5d | %9d | %7.2f | %6d |\n' "$1" "$connections" "$rps" "$p99" "$errors"
}

board_bytes=$(wc -c <"$TV_RUN/board.json")
echo "$(nproc) cores; store $STORE; $PLAYERS players; getBoard page 1 reply $board_bytes bytes;" \
  "wrk $WRK_THREADS threads, $DURATION a run"
echo
echo "| run                                | conns | requests/s | p99 ms | errors |"
echo "|------------------------------------|------:|-----------:|-------:|-------:|"
echo "/board.json" >"$TV_RUN/static.txt"
for connections in $CONNECTIONS; do
  run "nginx, static file ($board_bytes B)" "http://127.0.0.1:$nginx_port" "$TV_RUN/static.txt" none
  run "getBoard page 1" "http://127.0.0.1:$server_port" "$TV_RUN/board.txt" json
  run "getMyInfo" "http://127.0.0.1:$server_port" "$TV_RUN/myinfo.txt" json
  python3 bench/server_seed.py "http://127.0.0.1:$server_port/" "$OFFSET" games "$TV_RUN"
  run "startGame + gameData" "http://127.0.0.1:$server_port" "$TV_RUN/games.txt" json
done
