#!/usr/bin/env bash
# `make play` builds the game and the server it starts, nothing else: the targets it names compile
# no test, benchmark or simulator source, yet they are the programs the game runs.
set -euo pipefail
source_dir=${1:?usage: make_play_test.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: make_play_test.sh SOURCE_DIR BUILD_DIR}
fail() { echo "make play test: $*" >&2; exit 1; }

line=$(make -s -n -C "$source_dir" play BUILD="$build" | grep -- '--build' | grep -- '--target') ||
  fail "make play builds no named targets"
targets=$(sed 's/.*--target//' <<<"$line")
[ "$(tr ' ' '\n' <<<"$targets" | grep -v '^$' | sort | tr '\n' ' ')" = "trelvado trelvado-server " ] ||
  fail "make play builds: $targets"
commands=$(ninja -C "$build" -t commands $targets)
if grep -E '/(tests|bench|fuzz)/|src/app/sim_' <<<"$commands" >/dev/null; then
  fail "make play compiles: $(grep -E -o '[^ ]*/(tests|bench|fuzz)/[^ ]*\.cpp|[^ ]*src/app/sim_[^ ]*\.cpp' <<<"$commands" | head -3)"
fi
grep -q 'game_main.cpp' <<<"$commands" || fail "make play does not build the game"
grep -q 'server_main.cpp' <<<"$commands" || fail "make play does not build the server"
