#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# A/B speed of the bench: builds a baseline commit and the work tree with the same CMake
# arguments, runs their olvenir-bench alternately and reports the median nodes per second of
# each and the median of the per-round ratios. Both must search the same tree (same node
# total), or the speeds mean nothing and the script fails.
#
#   tools/ab-bench.sh [-b COMMIT] [-n ROUNDS] [-c CPUS] [-o DIR] [-p] [-- CMAKE_ARGS...]
#     -b  baseline commit (default 99cfdbd)        -n  rounds, each runs A then B (default 5)
#     -c  cores for taskset, e.g. 12-14 (default: none)
#     -o  build directory (default build-ab in the work tree)
#     -p  also run olvenir-perft-bench of the work tree once (perft 6 next to stockfish)
#   CMAKE_ARGS go to both configurations, e.g. -- -DOLVENIR_LTO_PGO=OFF for the plain build.
set -euo pipefail

base=99cfdbd
rounds=5
cpus=
perft=0
tree=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
out="$tree/build-ab"
while getopts "b:n:c:o:p" opt; do
  case $opt in
    b) base=$OPTARG ;;
    n) rounds=$OPTARG ;;
    c) cpus=$OPTARG ;;
    o) out=$OPTARG ;;
    p) perft=1 ;;
    *) sed -n '2,12s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cmake_args=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@")

mkdir -p "$out"
base_src="$out/base-src"
rm -rf "$base_src"
mkdir -p "$base_src"
git -C "$tree" archive "$base" | tar -x -C "$base_src"

build() {  # source dir, build dir
  cmake -S "$1" -B "$2" "${cmake_args[@]}" >"$2.log" 2>&1 || { cat "$2.log"; exit 1; }
  nice cmake --build "$2" --target olvenir-bench olvenir-perft-bench >>"$2.log" 2>&1 || { tail -30 "$2.log"; exit 1; }
}
echo "building baseline $base and the work tree ($tree)"
build "$base_src" "$out/base"
build "$tree" "$out/work"

pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")

run() {  # build dir -> "nodes nps"
  "${pin[@]}" "$1/olvenir-bench" </dev/null |
    awk '/^Total nodes:/ {n = $3} /^Nodes per second:/ {s = $4} END {print n, s}'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

a_nps=() b_nps=() ratios=()
for ((r = 1; r <= rounds; r++)); do
  read -r a_nodes a <<<"$(run "$out/base")"
  read -r b_nodes b <<<"$(run "$out/work")"
  if [[ $a_nodes != "$b_nodes" ]]; then
    echo "different trees: baseline $a_nodes nodes, work tree $b_nodes nodes" >&2
    exit 1
  fi
  ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", b / a}')
  printf 'round %d: baseline %s nps, work tree %s nps, ratio %s (%s nodes)\n' "$r" "$a" "$b" "$ratio" "$a_nodes"
  a_nps+=("$a") b_nps+=("$b") ratios+=("$ratio")
done
printf 'median: baseline %s nps, work tree %s nps, ratio %s\n' \
  "$(printf '%s\n' "${a_nps[@]}" | median)" "$(printf '%s\n' "${b_nps[@]}" | median)" \
  "$(printf '%s\n' "${ratios[@]}" | median)"

if ((perft)); then
  "${pin[@]}" "$out/work/olvenir-perft-bench" --runs 3
fi
