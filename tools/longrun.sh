#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Long-run checks, too slow for the quick test run (about half an hour on 15 cores):
#   history   a 5000-ply game forced through "usermove" in force mode: the history takes
#             3936 plies, every further move is refused with "Error (game too long)", and the
#             engine still answers, takes back, plays and quits cleanly;
#   match     200 games against Fairy-Max in XBoard at a very fast time control with
#             pondering on, in parallel XBoard runs: no illegal move, forfeit, loss on time,
#             crash or stray line, every game with a proper result;
#   valgrind  one whole game of the engine against itself through the command interpreter
#             under valgrind (memcheck): no error and no leak.
# usage: tools/longrun.sh BUILD_DIR [SANITIZER_BUILD_DIR]
#   With a second build (-DOLVENIR_SANITIZE=ON), the history game runs against it as well.
#   LONGRUN_PARTS="history match valgrind" picks parts; LONGRUN_GAMES (200), LONGRUN_RUNS (8
#   parallel XBoard runs) and LONGRUN_TC ("-tc 0:10 -inc 0.1") shape the match.
set -u
BUILD=$(cd "$1" && pwd)
ASAN_BUILD=${2:+$(cd "$2" && pwd)}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
PARTS=${LONGRUN_PARTS:-history match valgrind}
GAMES=${LONGRUN_GAMES:-200}
RUNS=${LONGRUN_RUNS:-8}
read -r -a TC <<<"${LONGRUN_TC:--tc 0:10 -inc 0.1}"
OUT=$BUILD/longrun
export PATH="$PATH:/usr/games"

say() { echo "longrun: $*"; }
fail() { echo "longrun: $*" >&2; exit 1; }
[ -x "$BUILD/olvenir" ] || fail "engine not built: $BUILD/olvenir"
rm -rf "$OUT"
mkdir -p "$OUT" || fail "cannot create $OUT"
status=0

# ---- history: 5000 plies in force mode ------------------------------------------------------

history_game() {
  local engine=$1 dir=$2
  mkdir -p "$dir"
  # Knights out and back: every ply legal, forever. Odd cycles in SAN, even ones in coordinates.
  python3 - "$dir/input" <<'EOF'
import sys
cycle = [("g1f3", "Nf3"), ("g8f6", "Nf6"), ("f3g1", "Ng1"), ("f6g8", "Ng8")]
lines = ["xboard", "protover 2", "new", "force"]
for ply in range(5000):
    coordinate, san = cycle[ply % 4]
    lines.append("usermove " + (san if (ply // 4) % 2 else coordinate))
# Full: the engine is refused too. Two plies back there is room for one user move (the game is
# drawn by repetition, so no reply comes) and one engine move, then none again.
lines += ["ping 1", "sd 2", "easy", "go", "undo", "undo", "usermove f3g1", "go", "go",
          "new", "force", "usermove e2e4", "ping 2", "quit"]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF
  (cd "$dir" && "$engine" --no-book --hash-size 8 <input >output 2>stderr)
  local code=$?
  local refused moves
  refused=$(grep -c '^Error (game too long)' "$dir/output")
  moves=$(grep -c '^move ' "$dir/output")
  local problems=""
  [ "$code" -eq 0 ] || problems+=" exit status $code;"
  [ -s "$dir/stderr" ] && problems+=" standard error not empty;"
  # 5000 - 3936 refused user moves, and the engine refused twice on the full history.
  [ "$refused" -eq 1066 ] || problems+=" $refused refusals instead of 1066;"
  [ "$(grep -c "^Error (game too long): no room for the engine's move$" "$dir/output")" -eq 2 ] ||
    problems+=" full history not refused to the engine;"
  grep -q '^Illegal move' "$dir/output" && problems+=" a move was called illegal;"
  grep -q '^pong 1$' "$dir/output" && grep -q '^pong 2$' "$dir/output" || problems+=" no pong;"
  [ "$moves" -eq 1 ] || problems+=" $moves engine moves instead of 1;"
  if [ -n "$problems" ]; then
    say "history ($engine):$problems see $dir"
    return 1
  fi
  say "history ($engine): 3936 plies kept, 1066 refusals, clean exit"
}

if [[ " $PARTS " == *" history "* ]]; then
  history_game "$BUILD/olvenir" "$OUT/history" || status=1
  if [ -n "$ASAN_BUILD" ]; then
    history_game "$ASAN_BUILD/olvenir" "$OUT/history-sanitized" || status=1
  fi
fi

# ---- match: games against Fairy-Max in parallel XBoard runs ---------------------------------

free_display() {
  local n=$((600 + ($$ % 200) + $1 * 3))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}

# One XBoard run of N games in its own folder; pondering on for both engines.
match_run() {
  local k=$1 n=$2 dir=$OUT/match/run$k
  mkdir -p "$dir/engine" "$dir/peer" "$dir/home"
  cp "$OUT/match/olvenir.bk" "$dir/engine/"
  cat >"$dir/olvenir-guarded" <<EOF
#!/bin/bash
"$BUILD/olvenir" --hash-size 16 2>>"$dir/engine-stderr.log"
echo "\$?" >> "$dir/exits"
EOF
  chmod +x "$dir/olvenir-guarded"
  : >"$dir/exits"
  (cd "$dir" && HOME="$dir/home" exec setsid xvfb-run -n "$(free_display "$k")" -s "-screen 0 800x600x24" \
    xboard -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
      -fcp "$dir/olvenir-guarded" -fd "$dir/engine" -fn Olvenir \
      -scp "setarch -R fairymax" -sd "$dir/peer" -sn Fairy-Max \
      -firstProtocolVersion 2 -secondProtocolVersion 2 \
      -mg "$n" "${TC[@]}" -autoflag -ponder -matchPause 500 \
      -sgf "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.log" >"$dir/xboard.log" 2>&1 </dev/null) &
  local pid=$! start
  start=$(date +%s)
  # A game takes at most about a minute at this time control; a run that takes far longer hangs.
  while kill -0 "$pid" 2>/dev/null; do
    sleep 5
    if [ $(($(date +%s) - start)) -gt $((n * 120 + 120)) ]; then
      say "match run $k: no end after $(($(date +%s) - start)) s; stopping it"
      kill -TERM -- "-$pid" 2>/dev/null; sleep 2; kill -KILL -- "-$pid" 2>/dev/null
      break
    fi
  done
  wait "$pid" 2>/dev/null
}

if [[ " $PARTS " == *" match "* ]]; then
  for need in xboard:xboard xvfb-run:xvfb xauth:xauth fairymax:fairymax setarch:util-linux setsid:util-linux \
              python3:python3; do
    command -v "${need%%:*}" >/dev/null || fail "'${need%%:*}' not found (apt-get install ${need#*:})"
  done
  mkdir -p "$OUT/match"
  # A small book, left after a few plies, so that pondering starts early in every game.
  printf '%s\n' "e4 e5 Nf3 Nc6 1-0" "e4 c5 Nf3 d6 0-1" "d4 d5 c4 e6 1/2-1/2" "d4 Nf6 c4 g6 1/2-1/2" \
    >"$OUT/match/openings.txt"
  (cd "$OUT/match" && "$BUILD/olvenir" --make-book --format=txt -f openings.txt) || fail "book building failed"
  per_run=$(((GAMES + RUNS - 1) / RUNS))
  say "match: $GAMES games in $RUNS XBoard runs of $per_run (${TC[*]}, pondering on)"
  started=$(date +%s)
  left=$GAMES
  for ((k = 1; k <= RUNS && left > 0; k++)); do
    n=$((left < per_run ? left : per_run))
    left=$((left - n))
    echo "$n" >"$OUT/match/games-run$k"
    match_run "$k" "$n" &
  done
  wait
  played=0 won=0 drawn=0 lost=0
  for dir in "$OUT"/match/run*/; do
    k=${dir%/}; k=${k##*run}
    n=$(cat "$OUT/match/games-run$k")
    if ! python3 "$SOURCE/tests/scripts/match_summary.py" --games "$n" --pgn "$dir/games.pgn" \
        --exits "$dir/exits" --ponder-run 1 "$dir/debug.log" >"$dir/summary.txt"; then
      say "match run $k failed:"; grep -v '^game' "$dir/summary.txt" | head -20
      status=1
    fi
    if [ -s "$dir/engine-stderr.log" ]; then
      say "match run $k: the engine wrote to standard error:"; head -5 "$dir/engine-stderr.log"
      status=1
    fi
    # Olvenir's score from the PGN: its name stands in the White or the Black tag.
    read -r w d l < <(python3 - "$dir/games.pgn" <<'EOF'
import re, sys
w = d = l = 0
text = open(sys.argv[1], errors="replace").read() if len(sys.argv) > 1 else ""
for game in re.split(r'\n(?=\[Event )', text):
    white = re.search(r'\[White "([^"]*)"\]', game)
    result = re.search(r'\[Result "([^"]*)"\]', game)
    if not white or not result:
        continue
    ours_white = white.group(1).startswith("Olvenir")
    r = result.group(1)
    if r == "1/2-1/2": d += 1
    elif (r == "1-0") == ours_white and r in ("1-0", "0-1"): w += 1
    elif r in ("1-0", "0-1"): l += 1
print(w, d, l)
EOF
)
    played=$((played + w + d + l)); won=$((won + w)); drawn=$((drawn + d)); lost=$((lost + l))
  done
  say "match: $played games in $(($(date +%s) - started)) s: Olvenir +$won =$drawn -$lost"
  [ "$played" -eq "$GAMES" ] || { say "match: $played of $GAMES games have a result"; status=1; }
fi

# ---- valgrind: one game of the engine against itself -----------------------------------------

if [[ " $PARTS " == *" valgrind "* ]]; then
  command -v valgrind >/dev/null || fail "'valgrind' not found (apt-get install valgrind)"
  dir=$OUT/valgrind
  mkdir -p "$dir"
  cp "$OUT/match/olvenir.bk" "$dir/" 2>/dev/null ||
    (cd "$dir" && printf '%s\n' "e4 e5 Nf3 Nc6 1-0" "d4 d5 c4 e6 1/2-1/2" >openings.txt &&
     "$BUILD/olvenir" --make-book --format=txt -f openings.txt)
  # The engine plays both sides ("go" each ply), pondering between its moves, with hints, book
  # texts, take-backs and pings along the way; the game ends at its result or after 200 plies.
  (cd "$dir" && python3 - valgrind --error-exitcode=99 --leak-check=full \
      --errors-for-leak-kinds=definite,indirect --log-file=valgrind.log \
      "$BUILD/olvenir" --hash-size 8 >driver.log 2>&1 <<'EOF'
import subprocess, sys
engine = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
def send(line):
    engine.stdin.write(line + "\n")
def wait_for(prefixes):
    while True:
        line = engine.stdout.readline()
        if not line:
            sys.exit("engine output ended")
        line = line.rstrip("\n")
        if line.startswith(prefixes):
            return line
for line in ["xboard", "protover 2", "accepted san", "accepted usermove", "new", "level 0 10 0",
             "post", "hard", "sd 4"]:
    send(line)
result = "1/2-1/2 {no result in 200 plies}"
white_to_move = True
for ply in range(200):
    send("time 60000")
    send("otim 60000")
    send("go")
    line = wait_for(("move ", "1-0 {", "0-1 {", "1/2-1/2 {", "resign"))
    if line == "resign":  # it follows the move of the side that resigns: the one not to move
        result = "1-0 {Black resigns}" if white_to_move else "0-1 {White resigns}"
        break
    if not line.startswith("move "):
        result = line
        break
    white_to_move = not white_to_move
    if ply % 25 == 10:
        send("hint")
        send("bk")
        send("undo")
        white_to_move = not white_to_move
        send("ping %d" % ply)
        wait_for(("pong %d" % ply,))
print("plies", ply + 1, "result", result)
send("result " + result)
send("quit")
engine.stdin.close()
sys.exit(engine.wait())
EOF
  )
  code=$?
  if [ "$code" -ne 0 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$dir/valgrind.log"; then
    say "valgrind: exit status $code; see $dir/valgrind.log and $dir/driver.log"
    grep -E 'ERROR SUMMARY|definitely|indirectly' "$dir/valgrind.log" | head
    status=1
  else
    say "valgrind: $(grep '^plies' "$dir/driver.log"), $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$dir/valgrind.log")"
  fi
fi

[ "$status" -eq 0 ] && say "PASSED" || say "FAILED"
exit $status
