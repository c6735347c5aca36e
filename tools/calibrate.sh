#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Calibration of the strength limit: plays the settings of --elo against engines with published
# ratings, and against each other in a chain for the settings far below them, through the
# shared match runner (XBoard headless); then fits one rating per setting with the logistic
# model, the published ratings held fixed, and plots measured rating against setting.
#
# usage: tools/calibrate.sh [options] OUTDIR
#   -e ENGINE   the olvenir binary (default: build/olvenir)
#   -m MATCH    the match runner (default: ../shared/tools/match.sh beside the repository)
#   -p PLAN     the matches, one "SETTING OPPONENT GAMES [PART]" a line; SETTING is a rating
#               of --elo or "full" (the classic search at full strength); OPPONENT a pool engine
#               (fairymax, hoichess, phalanx, glaurung, toga2) or a setting; PART 2, 3 and so on
#               plays more games of the same match beside the first, in folder A-vs-B.PART, from
#               the openings after those of the match's lines above it (an even number of games
#               in each keeps every opening's two colours in one part)
#               (default: tools/calibrate-plan.txt)
#   -P FILE     opening positions, each played with both colours (default: tools/calibrate-openings.fen)
#   -t TC       time control (default: 10+0.1)
#   -j N        matches at once (default: 3)
#   -f          fit and plot only, from the matches already in OUTDIR
#   -r FILE     ratings measured before, as lines of ratings.txt, drawn in the plot beside this
#               run's (for example tools/calibrate-classic.txt, the classic search's settings)
# Output in OUTDIR: one folder per match (A-vs-B; a second folder of the same match may be
# added as A-vs-B.2), results.txt, ratings.txt (the table) and calibration.png.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
engine=$root/build/olvenir
match=$root/../shared/tools/match.sh
plan=$root/tools/calibrate-plan.txt
openings=$root/tools/calibrate-openings.fen
tc=10+0.1
jobs=3
fit_only=0
earlier=
classic_top=2000  # the classic search's top setting: "full", the classic search at full strength

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
while getopts "e:m:p:P:t:j:fr:h" option; do
  case $option in
    e) engine=$OPTARG ;;
    m) match=$OPTARG ;;
    p) plan=$OPTARG ;;
    P) openings=$OPTARG ;;
    t) tc=$OPTARG ;;
    j) jobs=$OPTARG ;;
    f) fit_only=1 ;;
    r) earlier=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
(($# == 1)) || usage
out=$(mkdir -p "$1" && cd "$1" && pwd)
export PATH=$PATH:/usr/games

# The pool: how each engine is started, and its published rating (see README).
pool_command() {
  case $1 in
    fairymax) echo "setarch -R fairymax" ;;  # without address randomisation it does not crash
    hoichess) echo "hoichess" ;;
    phalanx) echo "phalanx" ;;
    glaurung) echo "glaurung" ;;
    toga2) echo "toga2" ;;
    *) return 1 ;;
  esac
}
POOL_RATINGS="fairymax=1855 hoichess=1806 phalanx=2521 glaurung=2793 toga2=2850"

# The UCI engines of the pool play through polyglot without their own books. Polyglot sets
# their tables and threads from XBoard's memory and cores commands: 64 MB (no cache for endgame
# tables is asked for beside them) and one thread, for both sides of the match.
pool_uci_options() {
  case $1 in
    glaurung | toga2) echo "OwnBook=false" ;;
    *) return 1 ;;
  esac
}

side_command() {
  if pool_command "$1" >/dev/null; then
    pool_command "$1"
  elif [[ $1 == full ]]; then
    echo "$engine --no-book"
  else
    echo "$engine --no-book --elo $1"
  fi
}

side_name() {
  if pool_command "$1" >/dev/null; then echo "$1"; else echo "olvenir-$1"; fi
}

# The openings of a part: those after the ones the parts before it in the plan play (each opening
# twice, with both colours), from the number of their games, going round the file.
part_openings() {
  local before=$1 file=$2
  local skip=$(((before + 1) / 2))
  grep -v '^#' "$openings" | grep -v '^[[:space:]]*$' >"$file.all"
  local count
  count=$(wc -l <"$file.all")
  skip=$((skip % count))
  { tail -n +$((skip + 1)) "$file.all"; head -n "$skip" "$file.all"; } >"$file"
  rm -f "$file.all"
}

play() {
  local a=$1 b=$2 games=$3 part=$4 before=$5
  local dir=$out/$a-vs-$b start=$openings
  local -a uci=()
  if ((part > 1)); then
    dir=$dir.$part
    start=$dir.openings.fen
    part_openings "$before" "$start"
  fi
  if options=$(pool_uci_options "$b"); then uci=(-U -O "$options" -x "-defaultCacheSizeEGTB 0"); fi
  nice -n 5 "$match" -n "$(side_name "$a")" -N "$(side_name "$b")" -P "$start" "${uci[@]}" \
    "$(side_command "$a")" "$(side_command "$b")" "$games" "$tc" "$dir" >"$dir.log" 2>&1 || true
  tail -n 1 "$dir.log"
}

if ((!fit_only)); then
  [[ -x $engine ]] || { echo "no engine $engine" >&2; exit 1; }
  [[ -x $match ]] || { echo "no match runner $match (use -m)" >&2; exit 1; }
  declare -A played  # games of each match in the plan's lines so far
  while read -r a b games part _; do
    [[ -z ${a:-} || $a == \#* ]] && continue
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    play "$a" "$b" "$games" "${part:-1}" "${played[$a-vs-$b]:-0}" &
    played[$a-vs-$b]=$((${played[$a-vs-$b]:-0} + games))
  done <"$plan"
  wait
fi

# Every finished match's MATCH line, as "A B wins draws losses".
for summary in "$out"/*-vs-*/summary.txt; do
  [[ -f $summary ]] || continue
  dir=$(basename "$(dirname "$summary")")
  line=$(grep '^MATCH ' "$summary" | tail -n 1) || continue
  wins=$(sed -n 's/.* A_wins=\([0-9]*\).*/\1/p' <<<"$line")
  draws=$(sed -n 's/.* draws=\([0-9]*\).*/\1/p' <<<"$line")
  losses=$(sed -n 's/.* A_losses=\([0-9]*\).*/\1/p' <<<"$line")
  # A match continued in a second folder is named A-vs-B.2 (and so on).
  opponent=${dir#*-vs-}
  echo "${dir%%-vs-*} ${opponent%%.*} $wins $draws $losses"
done >"$out/results.txt"

python3 - "$out" "$POOL_RATINGS" <<'EOF'
# Maximum likelihood on the logistic (Elo) model: P(A beats B) = 1 / (1 + 10^((Rb - Ra) / 400)),
# a draw counting half a win and half a loss; the pool's ratings are fixed, every setting has
# a free rating, and the error bars are 1.96 standard errors from the inverse of the
# information matrix.
import math, sys

out, pool = sys.argv[1], dict(p.split("=") for p in sys.argv[2].split())
fixed = {name: float(r) for name, r in pool.items()}
games = []
for line in open(out + "/results.txt"):
    a, b, w, d, l = line.split()
    w, d, l = int(w), int(d), int(l)
    if w + d + l:
        games.append((a, b, w + d / 2, w + d + l))
# Only players tied to the pool, directly or through a chain, can be placed on its scale.
tied = set(fixed)
while True:
    more = {p for a, b, _, _ in games for p, q in ((a, b), (b, a)) if q in tied} - tied
    if not more:
        break
    tied |= more
for p in sorted({p for a, b, _, _ in games for p in (a, b)} - tied):
    print(f"{p}: not tied to the pool by any match, left out", file=sys.stderr)
games = [g for g in games if g[0] in tied and g[1] in tied]
free = sorted({p for a, b, _, _ in games for p in (a, b) if p not in fixed}, key=lambda p: (p != "full", p))
index = {p: i for i, p in enumerate(free)}
k = 400 / math.log(10)
rating = {p: 1500.0 for p in free}
rating.update(fixed)

def expected(a, b):
    return 1 / (1 + 10 ** ((rating[b] - rating[a]) / 400))

def solve(m, v):
    n = len(v)
    a = [row[:] + [v[i]] for i, row in enumerate(m)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        for r in range(n):
            if r != c:
                f = a[r][c] / a[c][c]
                a[r] = [x - f * y for x, y in zip(a[r], a[c])]
    return [a[i][n] / a[i][i] for i in range(n)]

def information():
    n = len(free)
    h = [[0.0] * n for _ in range(n)]
    for a, b, _, g in games:
        e = expected(a, b)
        w = g * e * (1 - e) / k ** 2
        for x, y, s in ((a, a, 1), (b, b, 1), (a, b, -1), (b, a, -1)):
            if x in index and y in index:
                h[index[x]][index[y]] += s * w
    return h

for _ in range(100):
    gradient = [0.0] * len(free)
    for a, b, score, g in games:
        r = (score - g * expected(a, b)) / k
        if a in index: gradient[index[a]] += r
        if b in index: gradient[index[b]] -= r
    # A clean sweep has no finite maximum: a little prior towards the middle keeps it finite.
    h = information()
    for i in range(len(free)):
        h[i][i] += 1e-6
    step = solve(h, gradient)
    for p in free:
        rating[p] += max(-200.0, min(200.0, step[index[p]]))
    if max(abs(s) for s in step) < 0.01:
        break

h = information()
covariance = [solve(h, [1.0 if i == j else 0.0 for i in range(len(free))]) for j in range(len(free))]
with open(out + "/ratings.txt", "w") as table:
    table.write("# setting rating error95 games\n")
    for p in free:
        n = sum(g for a, b, _, g in games if p in (a, b))
        error = 1.96 * math.sqrt(max(covariance[index[p]][index[p]], 0.0))
        table.write(f"{p} {rating[p]:.0f} {error:.0f} {n}\n")
print(open(out + "/ratings.txt").read(), end="")
EOF

# The plot: measured rating with its error bar against the setting, and the line where they agree.
full=$(awk '$1 == "full" {print $2, $3}' "$out/ratings.txt")
# "full" is the classic search's top setting, where its limit is the full search; the settings
# above it play the strong search.
as_points() { grep -v '^#' "$1" | awk -v top="$classic_top" '{ if ($1 == "full") $1 = top; print }' | sort -n; }
as_points "$out/ratings.txt" >"$out/settings.dat"
plots="'$out/settings.dat' using 1:2:3 with yerrorbars pointtype 7 title 'measured'"
if [[ -n $earlier ]]; then
  as_points "$earlier" >"$out/earlier.dat"
  plots="$plots, '$out/earlier.dat' using 1:2:3 with yerrorbars pointtype 5 title 'measured earlier (-r)'"
  [[ -z $full ]] && full=$(awk '$1 == "full" {print $2, $3}' "$earlier")
fi
right=$(cat "$out"/*.dat | awk -v top="$classic_top" '$1 > top { top = $1 } END { print top + 100 }')
{
  echo "set terminal pngcairo size 900,650 noenhanced"
  echo "set output '$out/calibration.png'"
  echo "set title 'Strength limit at $tc: measured rating against setting (95% error bars)'"
  echo "set xlabel 'setting (UCI_Elo, --elo)'"
  echo "set ylabel 'measured rating (anchored to published ratings)'"
  echo "set key left top"
  echo "set grid"
  echo "set xrange [500:$right]"
  echo "set yrange [300:$((right + 200))]"
  echo "set arrow from $classic_top,300 to $classic_top,$((right + 200)) nohead dashtype 4"
  echo "set label 'classic search' at $((classic_top - 380)),400"
  echo "set label 'strong search' at $((classic_top + 30)),400"
  if [[ -n $full ]]; then
    read -r full_rating full_error <<<"$full"
    echo "set label 'classic at full strength $full_rating ± $full_error' at 1000,$((full_rating + 80))"
    echo "set arrow from 500,$full_rating to $classic_top,$full_rating nohead dashtype 3"
  fi
  echo "plot x title 'measured = setting' dashtype 2, $plots"
} | gnuplot
echo "plot: $out/calibration.png"
