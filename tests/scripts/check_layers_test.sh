#!/usr/bin/env bash
# scripts/check_layers on small source trees: an include up the order of the folders fails and
# names the line, one down the order passes, and so do includes within a folder.
set -uo pipefail
SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/check_layers"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0

# tree NAME FILE=INCLUDED ...: a source tree whose FILE includes INCLUDED (both below src/).
tree() {
  local root="$WORK/$1"; shift
  mkdir -p "$root"
  printf '| File | Stands in for | Replaced by |\n|---|---|---|\n' > "$root/INTERIM.md"
  local pair file included
  for pair in "$@"; do
    file="${pair%%=*}"; included="${pair#*=}"
    mkdir -p "$root/$(dirname "$file")" "$root/$(dirname "$included")"
    [ -f "$root/$included" ] || printf '#pragma once\n' > "$root/$included"
    printf '#include "%s"\n' "$included" >> "$root/$file"
  done
  echo "$root"
}

# expect NAME STATUS [TEXT]: the script's exit status on the tree, and a text its output holds.
expect() {
  local name="$1" want="$2" text="${3:-}" out status
  out="$(bash "$SCRIPT" "$WORK/$name" 2>&1)"; status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $name: exit $status, expected $want"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: the output lacks: $text"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

tree rules_up "rules/costs.cpp=frontend/game_setup.h" >/dev/null
expect rules_up 1 'rules/costs.cpp:1: rules includes "frontend/game_setup.h" of the higher folder frontend'
tree frontend_down "frontend/main_menu.cpp=rules/costs.h" >/dev/null
expect frontend_down 0
# Relative includes are resolved before they are judged.
tree relative_up "world/unit.cpp=../ui/screen_state.h" >/dev/null
expect relative_up 1 'world includes "ui/screen_state.h" of the higher folder ui'
# Neighbours in the order: net lies below view, and game right above core.
tree neighbours "view/minimap.cpp=net/play_services.h" "game/game_setup.cpp=core/dice.h" "world/unit.cpp=world/unit.h" >/dev/null
expect neighbours 0
tree net_up "net/commands.cpp=view/minimap.h" >/dev/null
expect net_up 1 'net includes "view/minimap.h"'
tree game_up "game/game_setup.cpp=rules/costs.h" >/dev/null
expect game_up 1 'game may include platform, core and game only'
tree unknown "tools/x.cpp=core/dice.h" >/dev/null
expect unknown 1 'the folder belongs to no layer'

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "check_layers: every case as expected"
