#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The layering of src/: each folder includes only itself and the folders below it, in the
# order board, platform, io, game, records, then search and book side by side (neither
# includes the other), strong (a second search beside the first, which builds on search),
# engine, uci; src/main.cpp stands above them all. A folder that is not
# in the order fails too, so that a new one gets its place. Inside a folder the modules (a
# header and its source, by name) include each other without a circle, so that each can be
# read and tested on top of the ones it includes. The checker is first shown small trees with
# an upward include and with a circle, which it must refuse.
set -uo pipefail
source_dir=${2:-.}

rank() {
  case $1 in
    board) echo 0 ;;
    platform) echo 1 ;;
    io) echo 2 ;;
    game) echo 3 ;;
    records) echo 4 ;;
    search | book) echo 5 ;;
    strong) echo 6 ;;
    engine) echo 7 ;;
    uci) echo 8 ;;
    *) echo -1 ;;
  esac
}

# Prints every include that goes against the order; fails when there is one.
check_tree() {
  local src=$1 bad=0 dir from to file text
  for dir in "$src"/*/; do
    from=$(basename "$dir")
    if [ "$(rank "$from")" -lt 0 ]; then
      echo "src/$from has no place in the layering"
      bad=1
      continue
    fi
    while IFS= read -r hit; do
      file=${hit%%:*}
      text=${hit#*:}
      to=$(sed -E 's/^#include "([A-Za-z_]+)\/.*/\1/' <<<"$text")
      [ "$to" = "$from" ] && continue
      if [ "$(rank "$to")" -lt 0 ] || [ "$(rank "$to")" -ge "$(rank "$from")" ]; then
        echo "${file#"$src"/} includes $to: $text"
        bad=1
      fi
    done < <(grep -H '^#include "[A-Za-z_]*/' "$dir"* 2>/dev/null)
  done
  return $bad
}

# Include edges left out of the circle check, as "folder:module module" lines; none now.
KNOWN_CIRCLE_EDGES=""

# Prints the circles of includes between the modules of each folder; fails when there is one.
check_circles() {
  local src=$1 bad=0 dir folder edges loop known
  for dir in "$src"/*/; do
    folder=$(basename "$dir")
    known=$(sed -n "s/^$folder://p" <<<"$KNOWN_CIRCLE_EDGES")
    edges=$(grep -H "^#include \"$folder/" "$dir"* 2>/dev/null |
      sed -E "s|^.*/([A-Za-z_0-9]+)\.[a-z]+:#include \"$folder/([A-Za-z_0-9]+)\.h\".*|\1 \2|" | awk '$1 != $2' |
      grep -vxF "${known:-//}")
    [ -z "$edges" ] && continue
    if ! loop=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loop" ]; then
      echo "src/$folder has a circle of includes:"
      echo "$loop" | sed -n 's/^tsort: //p'
      bad=1
    fi
  done
  return $bad
}

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/board" "$fixture/search" "$fixture/book"
echo '#include "search/fullsearch.h"' >"$fixture/board/makemove.cpp"
echo '#include "board/types.h"' >"$fixture/search/fullsearch.h"
echo '#include "search/fullsearch.h"' >"$fixture/book/book.cpp"
found=$(check_tree "$fixture")
if [ $? -eq 0 ] || ! grep -q "board/makemove.cpp includes search" <<<"$found" ||
  ! grep -q "book/book.cpp includes search" <<<"$found" || grep -q "fullsearch.h includes" <<<"$found"; then
  echo "FAIL: the checker does not see the upward includes of the fixture:"
  echo "$found"
  exit 1
fi

rm -rf "$fixture"/*
mkdir -p "$fixture/search"
echo '#include "search/fullsearch.h"' >"$fixture/search/poll.cpp"
echo '#include "search/poll.h"' >"$fixture/search/fullsearch.h"
echo '#include "search/poll.h"' >"$fixture/search/deepening.cpp"
if check_circles "$fixture" >/dev/null; then
  echo "FAIL: the checker does not see the circle poll -> fullsearch -> poll of the fixture"
  exit 1
fi
rm "$fixture/search/poll.cpp"
if ! check_circles "$fixture" >/dev/null; then
  echo "FAIL: the checker sees a circle where there is none"
  exit 1
fi

if ! check_circles "$source_dir/src"; then
  echo "FAIL: a circle of includes inside a folder (above)"
  exit 1
fi

if ! check_tree "$source_dir/src"; then
  echo "FAIL: includes against the layering (above)"
  exit 1
fi
echo "layering: PASSED"
