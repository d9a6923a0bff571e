#!/usr/bin/env bash
# The layering rule over the includes: the engine (src/platform) includes no game code; a
# component folder includes the engine and other component folders, never the scene that
# assembles them (src/content) nor the programs (src/app); content never includes the programs.
# The flag designs (src/flags) are pure data over the engine, shared by the game and the server.
# The server (src/server) includes only the engine, the flag designs and itself; only the programs
# include it.
# Prints every include that breaks the rule and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}

# Every other folder of src/ is a component folder.
components=$(find "$root" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | grep -vxE 'platform|content|app|server|flags' | tr '\n' ' ')

allowed_for() {
  case "$1" in
    platform) echo "platform" ;;
    flags) echo "platform flags" ;;
    content) echo "platform flags $components content" ;;
    app) echo "platform flags $components content app server" ;;
    server) echo "platform flags server" ;;
    *) echo "platform flags $components" ;;
  esac
}

bad=0
while IFS= read -r file; do
  rel=${file#"$root"/}
  folder=${rel%%/*}
  allowed=" $(allowed_for "$folder") "
  while IFS= read -r line; do
    num=${line%%:*}
    target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
    top=${target%%/*}
    # A bare name is a file beside the includer.
    [ "$top" = "$target" ] && continue
    [ -d "$root/$top" ] || continue
    if [[ "$allowed" != *" $top "* ]]; then
      echo "$file:$num: $folder/ may not include $target"
      bad=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find "$root" -name '*.cpp' -o -name '*.h' | sort)

if [ "$bad" -ne 0 ]; then
  echo "layering: includes above point upwards (see the rule at the top of scripts/check_layers.sh)"
  exit 1
fi
echo "layering: every include points down"
