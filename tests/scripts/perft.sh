#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The public perft suite to depth 5 (the deeper counts take minutes), the tool's failure report
# on a wrong count, and Chess960: the 960 start positions to depth 4 and the middle-game set to
# depth 5 against the counts kept from stockfish; then the per-move counts of --divide against
# stockfish's own, in Chess960 with castling as the king taking its own rook. Without stockfish
# that comparison cannot be made and the test ends as skipped.
set -euo pipefail
build=$1
source=$2
perft="$build/olvenir-perft"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$perft" "$source/tests/data/perft-public.epd" --depth 5 >"$work/suite.txt" || { grep FAILED "$work/suite.txt"; tail -1 "$work/suite.txt"; exit 1; }
tail -1 "$work/suite.txt"
grep -q '^163 passed, 0 failed$' "$work/suite.txt"

# A count that is wrong on purpose must fail, and the exit status must say so.
printf '%s\n' '8/8/8/8/8/8/8/K6k w - - 0 1;D1 3;D2 10' >"$work/wrong.epd"
if "$perft" "$work/wrong.epd" >"$work/wrong.txt"; then
  echo "a wrong count passed"; exit 1
fi
grep -q 'depth 2 expected 10 found 9 FAILED' "$work/wrong.txt"
grep -q '^1 passed, 1 failed$' "$work/wrong.txt"

for set in start middle; do
  "$perft" --chess960 "$source/tests/data/perft960-$set.epd" >"$work/$set.txt" || { grep FAILED "$work/$set.txt"; exit 1; }
  tail -1 "$work/$set.txt"
done
grep -q '^3840 passed, 0 failed$' "$work/start.txt"
grep -q '^200 passed, 0 failed$' "$work/middle.txt"

# Kiwipete with an en-passant chance, castling both ways and promotions two plies down.
fen='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'
"$perft" --divide "$fen" 3 >"$work/divide.txt"
grep -q '^moves 48 nodes 97862$' "$work/divide.txt"
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
if [[ ! -x $stockfish ]]; then
  # The rest passed, but the test as a whole did not run: it says so (status 77).
  echo "perft: SKIPPED: stockfish is not installed (apt-get install stockfish): per-move counts not compared"
  exit 77
fi

# The per-move counts of --divide (with the given options) against stockfish's (after the
# given UCI setup lines); both lists must have the number of root moves given.
compare_divide() {
  local fen=$1 moves=$2 options=$3 setup=$4
  "$perft" $options --divide "$fen" 3 | grep -v '^moves' | sort >"$work/ours.txt"
  printf '%bposition fen %s\ngo perft 3\nquit\n' "$setup" "$fen" | "$stockfish" |
    sed -n 's/^\([a-h][1-8][a-h][1-8][qrbn]\?\): \([0-9]*\)$/\1 \2/p' | sort >"$work/theirs.txt"
  [[ $(wc -l <"$work/theirs.txt") -eq $moves ]]
  diff "$work/ours.txt" "$work/theirs.txt"
}
compare_divide "$fen" 48 "" ""
# King and rook swapping, the king staying on g1, and both castlings with the king on b1.
chess960='setoption name UCI_Chess960 value true\n'
compare_divide 'r4krq/ppppp1pp/8/8/8/8/PPPPP1PP/R4KRQ w GAga - 0 1' 22 --chess960 "$chess960"
compare_divide 'r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1' 24 --chess960 "$chess960"
compare_divide '1k5r/8/8/8/8/8/8/RK5R w HA - 0 1' 25 --chess960 "$chess960"
echo "perft ok"
