#!/usr/bin/env bash
# Installs the build into a fresh prefix, stripped as make install does, and runs the installed simulator from another working
# directory. The proof that it reads <prefix>/share/trelvado/assets and not the source tree's
# files: once the installed scene.json is broken (the source tree's stays intact), the installed
# program must refuse it by that path; TRELVADO_ASSETS_DIR must still win over it.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null  # as make install does

assets=$prefix/share/trelvado/assets
for f in bin/trelvado bin/trelvado-sim bin/trelvado-server share/applications/trelvado.desktop \
         share/icons/hicolor/scalable/apps/trelvado.svg; do
  [ -f "$prefix/$f" ] || fail "no $f in the prefix"
done
for f in scene.json bodies.json ball.json older_bodies.json; do
  [ -f "$assets/$f" ] || fail "no share/trelvado/assets/$f in the prefix"
  [ -L "$assets/$f" ] && fail "share/trelvado/assets/$f is a link, not a copy"
done
# Installed stripped; the build tree's programs keep their debug information.
for p in trelvado trelvado-sim trelvado-server; do
  readelf -S "$prefix/bin/$p" | grep -qE '\.(debug_info|symtab)' && fail "bin/$p is not stripped"
  readelf -S "$build/bin/$p" | grep -q '\.debug_info' || fail "the build's $p lost its debug information"
done
grep -q '^Exec=trelvado$' "$prefix/share/applications/trelvado.desktop" || fail "desktop entry Exec"
grep -q '^Icon=trelvado$' "$prefix/share/applications/trelvado.desktop" || fail "desktop entry Icon"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset TRELVADO_ASSETS_DIR
export TRELVADO_CACHE_DIR=$work/cache  # what the programs make at start stays in the run's folder
"$prefix/bin/trelvado-sim" --dump-scene >scene.txt 2>err.txt || fail "installed sim failed: $(cat err.txt)"
grep -q '"SoccerBall"' scene.txt || fail "installed sim built no ball"
"$prefix/bin/trelvado-server" --help | grep -q -- '--listen HOST:PORT' || fail "installed server has no --help"

# Break the installed copy only.
sed -i '/"timeScale"/,/"value"/ s/"value": 1.0,/"value": 0,/' "$assets/scene.json"
grep -q '"value": 0,' "$assets/scene.json" || fail "could not break the installed scene.json"
if "$prefix/bin/trelvado-sim" --dump-scene >/dev/null 2>err.txt; then
  fail "installed sim did not read $assets (accepted a broken scene.json there)"
fi
grep -qF "$assets/scene.json: time.timeScale = 0 is outside" err.txt ||
  fail "installed sim did not name the installed file: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "more than one line on stderr: $(cat err.txt)"

# The environment still overrides: an intact copy elsewhere is read instead.
mkdir "$work/override"
cp "$(dirname "$0")/../assets/"*.json "$work/override/"
TRELVADO_ASSETS_DIR=$work/override "$prefix/bin/trelvado-sim" --dump-scene >/dev/null 2>err.txt ||
  fail "TRELVADO_ASSETS_DIR did not override: $(cat err.txt)"
echo "install test: ok"
