#!/usr/bin/env bash
# The layering of src/: each folder includes only itself and the folders below it, in the
# order board, platform, io, game, records, then search and book side by side (neither
# includes the other), strong (a second search beside the first, which builds on search),
# engine, uci; src/main.cpp stands above them all. A folder that is not
# in the order fails too, so that a new one gets its place. The checker is first shown a
# small tree with an upward include, which it must refuse.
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

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
mkdir -p "$fixture/board" "$fixture/search" "$fixture/book"
echo '#include "search/fsearch.h"' >"$fixture/board/makemove.cpp"
echo '#include "board/types.h"' >"$fixture/search/fsearch.h"
echo '#include "search/fsearch.h"' >"$fixture/book/book.cpp"
found=$(check_tree "$fixture")
if [ $? -eq 0 ] || ! grep -q "board/makemove.cpp includes search" <<<"$found" ||
  ! grep -q "book/book.cpp includes search" <<<"$found" || grep -q "fsearch.h includes" <<<"$found"; then
  echo "FAIL: the checker does not see the upward includes of the fixture:"
  echo "$found"
  exit 1
fi

if ! check_tree "$source_dir/src"; then
  echo "FAIL: includes against the layering (above)"
  exit 1
fi
echo "layering: PASSED"
