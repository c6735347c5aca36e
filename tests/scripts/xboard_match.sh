#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Real games: XBoard arbitrates a short match of Olvenir against Fairy-Max at a fast time
# control with an increment, both colours, first without and then with pondering. Fails on an
# illegal move, a loss on time, a crash or hang, a stray output line, or a game without a
# proper result. XBoard's PGN, debug logs and the engine's own logs stay in BUILD/xboard-match.
# With MATCH_UCI=1 (uci_match.sh) the engine plays in UCI mode behind polyglot instead.
#
# usage: xboard_match.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
export PATH="$PATH:/usr/games"
ENGINE=$BUILD/olvenir
UCI=${MATCH_UCI:-0}
NAME=xboard_match
OUT=$BUILD/xboard-match
[ "$UCI" = 1 ] && NAME=uci_match OUT=$BUILD/uci-match
GAMES_PER_RUN=2
TC=(-tc 0:10 -inc 0.2)
RUN_LIMIT=240    # seconds for one XBoard run of two games
STALL_LIMIT=60   # seconds without a new line in XBoard's debug log

fail() { echo "$NAME: $*" >&2; exit 1; }

[ -x "$ENGINE" ] || fail "engine not built: $ENGINE"
# Each tool with the Debian package that has it.
for need in xboard:xboard xvfb-run:xvfb xauth:xauth fairymax:fairymax setarch:util-linux setsid:util-linux \
            python3:python3 $([ "$UCI" = 1 ] && echo polyglot:polyglot); do
  command -v "${need%%:*}" >/dev/null || fail "'${need%%:*}' not found (apt-get install ${need#*:})"
done

rm -rf "$OUT"
mkdir -p "$OUT/engine" "$OUT/peer" "$OUT/home" || fail "cannot create $OUT"

# A small book of opening lines: the engine leaves it early in every game and, with
# pondering allowed, ponders from then on.
cat > "$OUT/engine/openings.txt" <<'EOF'
e4 e5 Nf3 Nc6 Bb5 a6 1-0
e4 c5 Nf3 d6 d4 cxd4 0-1
d4 d5 c4 e6 Nc3 Nf6 1/2-1/2
d4 Nf6 c4 g6 Nc3 Bg7 1/2-1/2
EOF
(cd "$OUT/engine" && "$ENGINE" --make-book --format=txt -f openings.txt) || fail "book building failed"
[ -s "$OUT/engine/olvenir.bk" ] || fail "no book written"

# XBoard does not notice when an engine dies; this wrapper records how the engine ended. In
# UCI mode it also keeps what polyglot sent the engine and what the engine answered.
EXITS=$OUT/engine-exits.log
if [ "$UCI" = 1 ]; then
  cat > "$OUT/olvenir-guarded" <<EOF
#!/bin/bash
tee -a "$OUT/uci-in.log" | "$ENGINE" --hash-size 16 2>>"$OUT/engine-stderr.log" | tee -a "$OUT/uci-out.log"
echo "\${PIPESTATUS[1]}" >> "$EXITS"
EOF
  UCI_ARGS=(-fUCI)
  SUMMARY_ARGS=(--uci-out "$OUT/uci-out.log")
else
  cat > "$OUT/olvenir-guarded" <<EOF
#!/bin/bash
"$ENGINE" --hash-size 16 2>>"$OUT/engine-stderr.log"
echo "\$?" >> "$EXITS"
EOF
  UCI_ARGS=()
  SUMMARY_ARGS=()
fi
chmod +x "$OUT/olvenir-guarded"
: > "$EXITS"

PGID=""
stop_xboard() {
  if [ -n "$PGID" ] && kill -0 -- "-$PGID" 2>/dev/null; then
    kill -TERM -- "-$PGID" 2>/dev/null
    sleep 2
    kill -KILL -- "-$PGID" 2>/dev/null
  fi
  PGID=""
}
trap stop_xboard EXIT
trap 'stop_xboard; exit 130' INT TERM

# Parallel runs (other build directories) must not share an X display.
free_display() {
  local n=$(( 200 + ($$ * 13 + $1 * 7) % 600 ))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}

# run NUMBER PONDER_OPTION: two games, Olvenir White in the first and Black in the second.
run_match() {
  local run=$1 ponder=$2 attempt
  local debug=$OUT/debug-run$run.log xlog=$OUT/xboard-run$run.log
  for attempt in 1 2 3; do
    rm -f "$debug" "$xlog"
    local display
    display=$(free_display $((run * 3 + attempt)))
    (cd "$OUT" && HOME="$OUT/home" exec setsid xvfb-run -n "$display" -s "-screen 0 800x600x24" \
      xboard -noGUI -xexit -saveSettingsOnExit false -soundProgram "" \
        -fcp "$OUT/olvenir-guarded" -fd "$OUT/engine" -fn Olvenir "${UCI_ARGS[@]}" \
        -scp "setarch -R fairymax" -sd "$OUT/peer" -sn Fairy-Max \
        -firstProtocolVersion 2 -secondProtocolVersion 2 \
        -mg "$GAMES_PER_RUN" "${TC[@]}" -autoflag "$ponder" -matchPause 500 \
        -sgf "$OUT/games.pgn" -debug -nameOfDebugFile "$debug" > "$xlog" 2>&1 < /dev/null) &
    PGID=$!
    local start last_size=-1 last_change size now reason=""
    start=$(date +%s)
    last_change=$start
    while kill -0 "$PGID" 2>/dev/null; do
      sleep 1
      now=$(date +%s)
      size=$(stat -c %s "$debug" 2>/dev/null || echo 0)
      if [ "$size" != "$last_size" ]; then last_size=$size; last_change=$now; fi
      if [ $((now - last_change)) -ge $STALL_LIMIT ]; then reason="no progress for ${STALL_LIMIT}s"; break; fi
      if [ $((now - start)) -ge $RUN_LIMIT ]; then reason="run took more than ${RUN_LIMIT}s"; break; fi
    done
    if [ -n "$reason" ]; then
      echo "$NAME: run $run: $reason; stopping XBoard" | tee -a "$xlog" >&2
      stop_xboard
      return 1
    fi
    wait "$PGID"
    PGID=""
    # A display taken between the test and the start of Xvfb is the only reason to retry.
    grep -q "xvfb-run: error" "$xlog" || return 0
  done
  return 1
}

status=0
run_match 1 -xponder || status=1
run_match 2 -ponder || status=1

python3 "$SOURCE/tests/scripts/match_summary.py" --games "$GAMES_PER_RUN" --pgn "$OUT/games.pgn" \
  --exits "$EXITS" --ponder-run 2 "${SUMMARY_ARGS[@]}" "$OUT/debug-run1.log" "$OUT/debug-run2.log" \
  | tee "$OUT/summary.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
[ -s "$OUT/engine-stderr.log" ] && { echo "$NAME: the engine wrote to standard error:" >&2; head -20 "$OUT/engine-stderr.log" >&2; status=1; }
echo "$NAME: output in $OUT"
exit $status
