#!/usr/bin/env bash
# The public perft suite to depth 5 (the deeper counts take minutes), then the per-move counts
# of --divide against stockfish's own, and the tool's failure report on a wrong count. Without
# stockfish the comparison cannot be made and the test ends as skipped.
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

# Kiwipete with an en-passant chance, castling both ways and promotions two plies down.
fen='r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'
"$perft" --divide "$fen" 3 >"$work/divide.txt"
grep -q '^moves 48 nodes 97862$' "$work/divide.txt"
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
if [[ -x $stockfish ]]; then
  grep -v '^moves' "$work/divide.txt" | sort >"$work/ours.txt"
  printf 'position fen %s\ngo perft 3\nquit\n' "$fen" | "$stockfish" |
    sed -n 's/^\([a-h][1-8][a-h][1-8][qrbn]\?\): \([0-9]*\)$/\1 \2/p' | sort >"$work/theirs.txt"
  [[ $(wc -l <"$work/theirs.txt") -eq 48 ]]
  diff "$work/ours.txt" "$work/theirs.txt"
else
  # The rest passed, but the test as a whole did not run: it says so (status 77).
  echo "perft: SKIPPED: stockfish is not installed (apt-get install stockfish): per-move counts not compared"
  exit 77
fi
echo "perft ok"
