#!/usr/bin/env bash
# The game server scaled out on one machine: a fresh PostgreSQL, two trelvado-server processes on
# it and nginx balancing HTTP over both, in the foreground until Ctrl-C, which stops all four and
# removes their temporary folder. The game's server address is the printed base address.
#
#   scripts/scale_out.sh [--port N] [--servers N]     (defaults: 8470, 2)
#
# TRELVADO_SERVER names the server program (default: build/bin/trelvado-server).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/local_services.sh

TV_NGINX_PORT=8470
servers=2
while [ $# -gt 0 ]; do
  case $1 in
    --port) TV_NGINX_PORT=$2; shift 2 ;;
    --servers) servers=$2; shift 2 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) tv_fail "unknown option $1 (see --help)" ;;
  esac
done
TV_SERVER=${TRELVADO_SERVER:-build/bin/trelvado-server}
[ -x "$TV_SERVER" ] || tv_fail "$TV_SERVER is missing: run make build first"

tv_make_run_dir
tv_start_postgres
upstreams=""
for i in $(seq 1 "$servers"); do
  tv_start_server "$TV_PG_URL" "server$i"
  upstreams+="    server 127.0.0.1:$TV_SERVER_PORT;"$'\n'
  echo "trelvado-server $i on 127.0.0.1:$TV_SERVER_PORT (log $TV_RUN/server$i.log)"
done
tv_start_nginx balancer <<CONF
  upstream trelvado {
$upstreams    keepalive 64;
  }
  server {
    listen 127.0.0.1:@PORT@;
    location / {
      proxy_pass http://trelvado;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_next_upstream error;
    }
  }
CONF
echo "PostgreSQL: ${TV_PG_URL%%:*}://trelvado@${TV_PG_URL#*@} (data in $TV_RUN/postgres)"
echo "game server base address: http://127.0.0.1:$TV_NGINX_PORT/ (Ctrl-C stops everything)"
wait -n "${TV_PIDS[@]}" || true
echo "scale_out: a process ended on its own; stopping the rest" >&2
