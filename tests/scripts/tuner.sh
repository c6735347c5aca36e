#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The tuner through the real program on the data maker's sample: a line that is no position is
# dropped and counted, every trace gives the engine's own evaluation, the last quarter is held out
# and its error reported, the error after is not above the error before, the header compiles against the engine's terms and holds the built-in weights
# of a frozen block, the same run writes the same bytes, and the header read back (--from, with
# the K of the first run and no epoch) gives the same weights and the first run's error after.
# Then its refusals: no data, a file that cannot be read, a block that does not exist.
set -euo pipefail
build=$1
source=$2
tune="$build/olvenir-tune"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ cat "$source/tests/data/datagen-sample.txt"; echo "8/8/8/8/8/8/8/8 w - - 0 1 | 0 | 0.5"; } >"$work/data.txt"
mkdir -p "$work/strong"
run=(--threads 2 --epochs 4 --rate 2 --freeze material --hold-out 0.25 "$work/data.txt")
"$tune" "${run[@]}" -o "$work/strong/weights.h" >"$work/first.txt"
cat "$work/first.txt"
grep -q '^positions 2000, lines dropped 1,' "$work/first.txt"
grep -q '^fitting the first 1500 positions, holding out the last 500$' "$work/first.txt"
grep -q "^first line dropped: $work/data.txt:[0-9]*: 8/8/8/8/8/8/8/8 w" "$work/first.txt"
if grep -q 'trace is not the evaluation' "$work/first.txt"; then exit 1; fi
k=$(sed -n 's/^K \([0-9.]*\) (fitted)$/\1/p' "$work/first.txt")
before=$(sed -n 's/^error before \([0-9.]*\)$/\1/p' "$work/first.txt")
after=$(sed -n 's/^error after \([0-9.]*\) .*/\1/p' "$work/first.txt")
[[ $(grep -c '^epoch [1-4]/4 error [0-9.]* held-out [0-9.]* rate ' "$work/first.txt") -eq 4 ]]
held_before=$(sed -n 's/^held-out error before \([0-9.]*\)$/\1/p' "$work/first.txt")
held_after=$(sed -n 's/^held-out error after \([0-9.]*\) .*/\1/p' "$work/first.txt")
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a <= b && a > 0) }'

# The header as the engine would include it, beside its own terms.
printf '#include "strong/weights.h"\nstatic_assert(sizeof strong::WEIGHTS == sizeof(strong::Weight) * strong::WEIGHT_COUNT);\n' >"$work/check.cpp"
"${CXX:-c++}" -std=c++20 -fsyntax-only -Wall -Werror -I"$work" -I"$source/src" "$work/check.cpp"
opening=$(sed -n '4,/^#pragma/p' "$work/strong/weights.h" | sed -n 's|^// ||p' | tr '\n' ' ')
[[ $opening == "from $work/data.txt (2000 positions, 1 dropped line), K $k, "*"error $before before, $after after; on the last 500, held out: $held_before before, $held_after after. " ]] ||
  { echo "opening comment: $opening"; exit 1; }
material() { sed -n '/^    \/\/ material$/{n;p;}' "$1"; }
[[ -n $(material "$source/src/strong/weights.h") ]]
[[ $(material "$work/strong/weights.h") == "$(material "$source/src/strong/weights.h")" ]]

"$tune" "${run[@]}" -o "$work/again.h" >/dev/null
cmp "$work/strong/weights.h" "$work/again.h"

"$tune" --threads 2 --epochs 0 --k "$k" --hold-out 0.25 --from "$work/strong/weights.h" "$work/data.txt" -o "$work/read.h" >"$work/read.txt"
grep -q "^error before $after$" "$work/read.txt"
grep -q "^held-out error before $held_after$" "$work/read.txt"
diff <(sed -n '/^inline constexpr Weight/,$p' "$work/strong/weights.h") <(sed -n '/^inline constexpr Weight/,$p' "$work/read.h")

# Refusals, each with its message and no header left behind.
refuses() {
  local status=$1 message=$2
  shift 2
  set +e
  "$tune" "$@" -o "$work/refused.h" >/dev/null 2>"$work/error.txt"
  local got=$?
  set -e
  [[ $got -eq $status ]] && grep -q -- "$message" "$work/error.txt" && [[ ! -e $work/refused.h ]] ||
    { echo "olvenir-tune $* gave $got: $(cat "$work/error.txt")"; return 1; }
}
refuses 2 'no data file given'
refuses 1 "cannot read $work/missing.txt" "$work/missing.txt"
printf 'no position here\n' >"$work/none.txt"
refuses 1 'no position to fit' "$work/none.txt"
refuses 2 'no such block; the blocks are:' --freeze 'no block' "$work/data.txt"
refuses 2 '--epochs needs a number' --epochs many "$work/data.txt"
refuses 1 'leaves no position to fit' --hold-out 1 "$work/data.txt"
echo "tuner ok"
