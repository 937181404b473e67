#!/usr/bin/env bash
# Tests the layering check on tiny engine trees made in a temporary folder: a clean tree passes, a
# planted back-edge fails naming the file, line and include, and the rules' exceptions hold.
# Given the engine folder too, a copy of the real tree with a planted back-edge must fail as well.
# Usage: check_layers_test.sh CHECK_LAYERS_SCRIPT [ENGINE_DIR]
set -uo pipefail
check=${1:?usage: check_layers_test.sh CHECK_LAYERS_SCRIPT [ENGINE_DIR]}
engine=${2:-}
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

echo "$passes passed, $failures failed"
((failures == 0))
