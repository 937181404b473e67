#!/usr/bin/env bash
# Tests the layering check on tiny engine and game trees made in a temporary folder: a clean tree
# passes, a planted back-edge fails naming the file, line and include, and the rules' exceptions hold.
# Given the engine and game folders too, copies of the real trees with planted back-edges fail as well.
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT [ENGINE_DIR [GAME_DIR]]
set -uo pipefail
check=${1:?usage: check_layers_test.sh CHECK_LAYERS_SCRIPT [ENGINE_DIR [GAME_DIR]]}
engine=${2:-}
game=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# A tree with three modules, bottom up base, files, particles; each includes only what is below it.
make_tree() {
  local root=$1
  mkdir -p "$root/src/base" "$root/src/files" "$root/src/particles"
  printf '%s\n' '# tiny layering' 'order: base files particles' >"$root/layers.txt"
  printf '%s\n' '#pragma once' '#include <string>' >"$root/src/base/log.h"
  printf '%s\n' '#pragma once' '#include "base/log.h"' '#include "pugixml.hpp"' >"$root/src/files/archive.h"
  printf '%s\n' '#include "files/archive.h"' '  #  include "base/log.h"' >"$root/src/files/archive.cpp"
  printf '%s\n' '#pragma once' '#include "files/archive.h"' '#include "particles/arena.h"' >"$root/src/particles/factory.h"
  printf '%s\n' '#pragma once' >"$root/src/particles/arena.h"
}

# expect LABEL STATUS PATTERN... : runs the check on $tree; the exit status must be STATUS and every
# PATTERN (a fixed string) must appear in what it prints.
expect() {
  local label=$1 status=$2
  shift 2
  local out rc=0
  out=$("$check" "$tree" 2>&1) || rc=$?
  local ok=1
  if [[ $rc -ne $status ]]; then
    echo "FAIL $label: exit status $rc, expected $status"
    ok=0
  fi
  for pattern in "$@"; do
    if ! grep -qF -- "$pattern" <<<"$out"; then
      echo "FAIL $label: no \"$pattern\" in the output"
      ok=0
    fi
  done
  if ((ok)); then
    echo "ok   $label"
    passes=$((passes + 1))
  else
    printf '%s\n' "$out" | sed 's/^/     | /'
    failures=$((failures + 1))
  fi
}

tree=$work/clean
make_tree "$tree"
expect "a clean tree passes" 0 "every engine include follows engine/layers.txt"

tree=$work/back_edge
make_tree "$tree"
printf '%s\n' '#include "files/archive.h"' '' '#include "particles/factory.h"' >"$tree/src/files/reader.cpp"
expect "a planted back-edge fails naming the file, line and include" 1 \
  'files/reader.cpp:3: files includes "particles/factory.h" of particles, which stands above it' \
  "the layering of engine/layers.txt is broken"
# The edge from the lowest module, in a header, is named too, and every broken include is listed.
printf '%s\n' '#pragma once' '#include "files/archive.h"' >>"$tree/src/base/log.h"
expect "every back-edge is listed" 1 \
  'base/log.h:4: base includes "files/archive.h" of files' \
  'files/reader.cpp:3: files includes "particles/factory.h" of particles'

tree=$work/allowed_file
make_tree "$tree"
printf '%s\n' '#include "particles/arena.h"' >"$tree/src/files/reader.cpp"
printf '%s\n' 'allow: files -> particles/arena.h' >>"$tree/layers.txt"
expect "an include the rules allow by name passes" 0 "every engine include follows"
printf '%s\n' '#include "particles/factory.h"' >>"$tree/src/files/reader.cpp"
expect "the allowance covers only the named header" 1 \
  'files/reader.cpp:2: files includes "particles/factory.h" of particles'

tree=$work/allowed_module
make_tree "$tree"
printf '%s\n' '#include "particles/factory.h"' >"$tree/src/files/reader.cpp"
printf '%s\n' 'allow: files -> particles' >>"$tree/layers.txt"
expect "a module the rules allow passes" 0 "every engine include follows"

tree=$work/not_code
make_tree "$tree"
printf '%s\n' '// #include "particles/factory.h"' '#include <particles/factory.h>' '#include "factory.h"' \
  '#include "other/thing.h"' >"$tree/src/files/notes.cpp"
printf '%s\n' '#include "particles/factory.h"' >"$tree/src/files/readme.txt"
expect "comments, angle includes, plain names and non-source files are not includes of a module" 0 \
  "every engine include follows"

tree=$work/unknown_module
make_tree "$tree"
mkdir -p "$tree/src/extras"
printf '%s\n' '#pragma once' >"$tree/src/extras/thing.h"
expect "a folder missing from the rules fails" 1 "extras/thing.h: module 'extras' is not in layers.txt"

tree=$work/no_rules
make_tree "$tree"
rm "$tree/layers.txt"
expect "a tree without rules is an error" 2 "check-layers: no"

if [[ -n "$engine" ]]; then
  tree=$work/engine
  mkdir -p "$tree"
  cp -R "$engine/layers.txt" "$engine/src" "$tree/"
  printf '%s\n' '#include "app/application.h"' >>"$tree/src/base/random.cpp"
  line=$(wc -l <"$tree/src/base/random.cpp")
  expect "the engine's own tree with a planted back-edge fails" 1 \
    "base/random.cpp:$line: base includes \"app/application.h\" of app, which stands above it"
fi

# A game beside a tiny engine: services at the bottom, views on them, two features on the views, one
# built on the other, and the hub on top.
make_game() {
  local root=$1
  make_tree "$root/engine"
  local g=$root/game/src/game
  mkdir -p "$g/state/services" "$g/state/views" "$g/state/inventory/panel" "$g/state/inventory" \
    "$g/state/hints" "$g/state/notes" "$g/state/hub"
  printf '%s\n' 'module: state/services ->' 'module: state/views -> state/services' \
    'module: state/inventory -> state/views' 'module: state/inventory/panel -> state/inventory' \
    'module: state/hints -> state/inventory/panel' 'module: state/notes -> state/views' \
    'module: state/hub -> state/hints state/notes' >"$root/game/layers.txt"
  printf '%s\n' '#pragma once' '#include "base/log.h"' >"$g/state/services/bus.h"
  printf '%s\n' '#pragma once' '#include "game/state/services/bus.h"' '#include "particles/arena.h"' >"$g/state/views/view.h"
  printf '%s\n' '#include "game/state/views/view.h"' >"$g/state/inventory/item.cpp"
  printf '%s\n' '#include "game/state/inventory/item.h"' >"$g/state/inventory/panel/panel.cpp"
  printf '%s\n' '#include "game/state/inventory/panel/panel.h"' '#include "game/state/services/bus.h"' >"$g/state/hints/hint.cpp"
  printf '%s\n' '#include "game/state/views/view.h"' >"$g/state/notes/book.cpp"
  printf '%s\n' '#include "game/state/hints/hint.h"' '#include "game/state/notes/book.h"' >"$g/state/hub/game.cpp"
}

tree=$work/game_clean/engine
make_game "$work/game_clean"
expect "a clean game passes, a feature including what it is built on, and what that stands on" 0 \
  "every game include follows game/layers.txt"

tree=$work/game_back_edge/engine
make_game "$work/game_back_edge"
printf '%s\n' '#include "game/state/views/view.h"' '#include "game/state/hub/game.h"' \
  >"$work/game_back_edge/game/src/game/state/views/input.cpp"
expect "a view including the hub fails naming the file, line and include" 1 \
  'game/src/game/state/views/input.cpp:2: state/views includes "game/state/hub/game.h" of state/hub, which game/layers.txt does not let it' \
  "the layering of game/layers.txt is broken"

tree=$work/game_feature/engine
make_game "$work/game_feature"
printf '%s\n' '#include "game/state/hints/hint.h"' >>"$work/game_feature/game/src/game/state/notes/book.cpp"
expect "a feature including a feature it is not built on fails" 1 \
  'state/notes/book.cpp:2: state/notes includes "game/state/hints/hint.h" of state/hints'
printf '%s\n' 'allow: state/notes -> state/hints/hint.h' >>"$work/game_feature/game/layers.txt"
expect "an include the game's rules allow by name passes" 0 "every game include follows"

tree=$work/game_allow_below/engine
make_game "$work/game_allow_below"
printf '%s\n' '#include "game/state/hub/game.h"' >"$work/game_allow_below/game/src/game/state/inventory/panel/tip.cpp"
printf '%s\n' 'allow: state/inventory/* -> state/hub' >>"$work/game_allow_below/game/layers.txt"
expect "an allowance for a module and everything below it covers its subfolders" 0 "every game include follows"

tree=$work/game_unlisted/engine
make_game "$work/game_unlisted"
mkdir -p "$work/game_unlisted/game/src/game/state/extras"
printf '%s\n' '#pragma once' >"$work/game_unlisted/game/src/game/state/extras/thing.h"
expect "an unlisted folder beside listed ones fails" 1 "game/src/game/state/extras/thing.h: folder 'state/extras' is not in game/layers.txt"

tree=$work/game_cycle/engine
make_game "$work/game_cycle"
sed -i 's#^module: state/services ->.*#module: state/services -> state/hub#' "$work/game_cycle/game/layers.txt"
expect "a cycle in the game's rules fails" 1 "depends on itself"

tree=$work/game_in_engine/engine
make_game "$work/game_in_engine"
printf '%s\n' '#include "game/state/hub/game.h"' >"$tree/src/particles/hook.cpp"
expect "an engine file including the game fails" 1 \
  'particles/hook.cpp:1: particles includes "game/state/hub/game.h" of the game, which stands above the engine'

if [[ -n "$engine" && -n "$game" ]]; then
  root=$work/real_game
  mkdir -p "$root/engine" "$root/game"
  cp -R "$engine/layers.txt" "$engine/src" "$root/engine/"
  cp -R "$game/layers.txt" "$game/src" "$root/game/"
  tree=$root/engine
  expect "the real game passes" 0 "every game include follows game/layers.txt"
  view=$root/game/src/game/core/game_state/views/view.cpp
  printf '%s\n' '#include "game/core/game_state/hub/game.h"' >>"$view"
  line=$(wc -l <"$view")
  expect "the real game with a planted back-edge fails" 1 \
    "game/src/game/core/game_state/views/view.cpp:$line: core/game_state/views includes \"game/core/game_state/hub/game.h\" of core/game_state/hub"
fi

echo "$passes passed, $failures failed"
((failures == 0))
