#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Book-building speed against polyglot's make-book, one run each on the same collection:
# generates the synthetic collection, times our --make-book and polyglot's make-book
# (-max-ply 30 -min-game 5) with /usr/bin/time -v, prints wall time and peak memory of each
# and our share of polyglot's, and, given a baseline binary, times it too and compares the
# book bytes (the script fails when they differ).
#
#   tools/book-speed.sh [-b BASELINE_OLVENIR] [-g GAMES] [-p PLIES] [-o DIR] BUILD_DIR
#     BUILD_DIR holds olvenir and book-collection     -b  e.g. /work/baseline/build/olvenir
#     -g  games (default 200000)  -p  plies per game (default 80)  -o  work folder (default: a temporary one)
set -euo pipefail

games=200000
plies=80
baseline=
dir=
while getopts "b:g:p:o:" opt; do
  case $opt in
    b) baseline=$(realpath "$OPTARG") ;;
    g) games=$OPTARG ;;
    p) plies=$OPTARG ;;
    o) dir=$OPTARG ;;
    *) sed -n '2,10s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n '2,10s/^# \{0,1\}//p' "$0" >&2; exit 2; }
build=$(realpath "$1")
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
[ -x "$polyglot" ] || { echo "polyglot is not installed (apt-get install polyglot)" >&2; exit 1; }
if [ -z "$dir" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"
cd "$dir"

collection=games-$games-$plies.pgn
[ -s "$collection" ] || "$build/book-collection" "$games" "$plies" pgn "$collection" 7
echo "collection: $games games of $plies plies, $(stat -c %s "$collection") bytes"

# Prints "seconds peak-kilobytes" of a command that /usr/bin/time -v ran.
timed() {
  local log=$1
  shift
  /usr/bin/time -v "$@" > /dev/null 2> "$log" || { cat "$log" >&2; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = t[n] + (n > 1 ? 60 * t[n - 1] : 0) + (n > 2 ? 3600 * t[n - 2] : 0) }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.2f %d\n", s, kb }' "$log"
}

read -r our_s our_kb < <(timed ours.time "$build/olvenir" --make-book --format=pgn -f "$collection" -o ours.bk)
read -r pg_s pg_kb < <(timed polyglot.time "$polyglot" make-book -pgn "$collection" -bin polyglot.bin -max-ply 30 -min-game 5)
printf "%-10s %8s s %8d KB\n" olvenir "$our_s" "$our_kb" polyglot "$pg_s" "$pg_kb"
awk -v a="$our_s" -v b="$pg_s" -v c="$our_kb" -v d="$pg_kb" \
  'BEGIN { printf "olvenir/polyglot: time %.2f, peak memory %.2f\n", a / b, c / d }'
if [ -n "$baseline" ]; then
  read -r base_s base_kb < <(timed baseline.time "$baseline" --make-book --format=pgn -f "$collection" -o baseline.bk)
  printf "%-10s %8s s %8d KB\n" baseline "$base_s" "$base_kb"
  if cmp -s ours.bk baseline.bk; then
    echo "book: byte-identical to the baseline's ($(stat -c %s ours.bk) bytes)"
  else
    echo "book: DIFFERS from the baseline's" >&2
    exit 1
  fi
fi
