#!/usr/bin/env bash
# The layering rule over the includes. The rooms of src/, top down (docs/ARCHITECTURE.md draws
# them): the programs (app), the scene that assembles the game (content), then the component
# rooms in the order below, the match's shared state and operations (rules), the engine
# (platform). A component room includes the rooms of its own level and of the levels under it,
# never one above; so only the match, content and the programs include match/MainScript.h, and
# the rooms below reach the match through rules/Match.h. The stored-key catalogue
# (match/StoredKeys.h) is the one file of match/ every room of the game may include. The flag
# designs (src/flags) are pure data over the engine, just above it, shared by the game and the
# server. The server (src/server) includes only the engine, the flag designs and itself; only the
# programs include it.
# Prints every include that breaks the rule and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}

# The component rooms, one level a line, top down.
levels=(
  "match"
  "online economy worldcup"
  "menu"
  "customization ads tournament"
  "ball players cpu powerups presentation olderbodies"
  "rules"
)

# The rooms a component room may include: its own level, every level under it, the engine.
below_from() {
  local i out=""
  for ((i = $1; i < ${#levels[@]}; i++)); do out+="${levels[$i]} "; done
  echo "${out}flags platform"
}

components=""
for level in "${levels[@]}"; do components+="$level "; done

allowed_for() {
  case "$1" in
    platform) echo "platform" ;;
    flags) echo "platform flags" ;;
    content) echo "platform flags $components content" ;;
    app) echo "platform flags $components content app server" ;;
    server) echo "platform flags server" ;;
    *)
      local i
      for ((i = 0; i < ${#levels[@]}; i++)); do
        if [[ " ${levels[$i]} " == *" $1 "* ]]; then
          below_from "$i"
          return
        fi
      done
      echo "unplaced"
      ;;
  esac
}

bad=0
while IFS= read -r file; do
  rel=${file#"$root"/}
  folder=${rel%%/*}
  allowed=" $(allowed_for "$folder") "
  if [ "$allowed" = " unplaced " ]; then
    echo "$file: $folder/ has no level in the order of rooms (scripts/check_layers.sh)"
    bad=1
    continue
  fi
  while IFS= read -r line; do
    num=${line%%:*}
    target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
    top=${target%%/*}
    # A bare name is a file beside the includer.
    [ "$top" = "$target" ] && continue
    [ -d "$root/$top" ] || continue
    # The stored keys are spelled once, for every room of the game.
    if [ "$target" = "match/StoredKeys.h" ] && [ "$folder" != platform ] && [ "$folder" != server ]; then
      continue
    fi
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
