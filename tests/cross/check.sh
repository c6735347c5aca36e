#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# One check of the cross-built engine for TARGET, run on this machine under Wine or qemu:
#   perft       the public perft suite to depth 5
#   bench       the bench's node totals equal the native build's (the same search)
#   pipe        the transcript, polling and channel tests through a pipe from this machine
#   win32-pipe  (windows) the same through a real Win32 pipe
#   book        a book built here (own format and Polyglot, also from a collection with CR LF
#               line ends) is byte for byte the native one,
#               and lists the same
#   gamelog     (windows) a game session with CR LF input: CR LF output, the same logs as the
#               native engine's, and pgn-extract reads the game file; then several engines
#               writing to the logs of one folder at once
#   stack       (windows) every program reserves the 8 MB of stack that a search thread gets
#   deb         (aarch64) the Debian package for arm64, checked as the native one is
# usage: check.sh TARGET CHECK HOST_BUILD SOURCE_DIR
set -euo pipefail
check=$2
source "$(dirname "$0")/common.sh" "$1" "$3" "$4"
need_build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# A Windows program's text output ends its lines with CR LF; compared here without the CR.
text() { tr -d '\r'; }

total_nodes() { sed -n 's/^Total nodes: //p'; }
nodes_per_second() { sed -n 's/^Nodes per second: //p'; }

check_perft() {
  run olvenir-perft "$SOURCE/tests/data/perft-public.epd" --depth 5 | text >"$work/suite.txt" || true
  tail -1 "$work/suite.txt"
  grep -q '^163 passed, 0 failed$' "$work/suite.txt" || fail "$(grep FAILED "$work/suite.txt" | head)"
}

check_bench() {
  for arguments in "5" "7 2"; do
    # shellcheck disable=SC2086
    "$HOST/olvenir-bench" $arguments >"$work/native.txt"
    # shellcheck disable=SC2086
    run olvenir-bench $arguments | text >"$work/cross.txt"
    local native cross
    native=$(total_nodes <"$work/native.txt")
    cross=$(total_nodes <"$work/cross.txt")
    echo "bench $arguments: nodes $cross ($TARGET) $native (native); nodes per second" \
      "$(nodes_per_second <"$work/cross.txt") ($TARGET) $(nodes_per_second <"$work/native.txt") (native)"
    [[ -n $cross && $cross == "$native" ]] || fail "bench $arguments: $TARGET total '$cross', native '$native'"
  done
}

# The native test programs, talking to the cross-built engine and channel probe through the
# launchers that the build wrote.
check_transcripts() {
  local launcher_suffix=$1
  export OLVENIR_TEST_ENGINE=$CROSS/run-olvenir$launcher_suffix
  export OLVENIR_TEST_PROBE=$CROSS/run-channel_probe$launcher_suffix
  local protocol_filter=* channel_filter=*
  if [[ $TARGET == windows ]]; then
    export OLVENIR_TEST_CRLF=1
    # A POSIX signal sent to a program under Wine ends it without reaching its C signal
    # handlers; Windows itself has no such signals to send.
    # Wine cannot start under the address-space limit that holds the engine's memory short.
    # Windows folders hold no FIFOs: what a FIFO in place of a log means cannot be tried there.
    protocol_filter=-*TerminationSignal*:*MemoryBeyondTheMachine*:*AreNoFiles*
    # Wine's console on a host terminal queues no typed input for a program that is not
    # reading, so the console's readiness test cannot be tried here.
    channel_filter=-*Terminal*
    # Behind the Win32 pipe relay a file or /dev/null on standard input is a pipe, filled
    # by the relay at its own pace: what a file means to the channel cannot be seen there.
    [[ $launcher_suffix == -win32-pipe ]] && channel_filter+=:*FileAndDevNull*
  fi
  "$HOST/tests/protocol_test" --gtest_brief=1 --gtest_filter="$protocol_filter"
  "$HOST/tests/poll_test" --gtest_brief=1
  "$HOST/tests/channel_test" --gtest_brief=1 --gtest_filter="$channel_filter"
}

check_book() {
  cp "$SOURCE/tests/data/book/openings.pgn" "$SOURCE/tests/data/book/openings.txt" "$work/"
  cd "$work"
  # .bk is the own format, .bin a Polyglot book.
  for book in pgn.bk txt.bk pgn.bin txt.bin; do
    format=${book%%.*}
    "$HOST/olvenir" --make-book --format=$format -f openings.$format -o native-$book >/dev/null
    run olvenir --make-book --format=$format -f openings.$format -o cross-$book >/dev/null
    cmp native-$book cross-$book || fail "the $book book differs"
    # The collection as a Windows editor saves it, with CR LF line ends: the same book.
    sed 's/$/\r/' openings.$format >crlf.$format
    run olvenir --make-book --format=$format -f crlf.$format -o crlf-$book >/dev/null
    cmp native-$book crlf-$book || fail "the $book book from CR LF lines differs"
    "$HOST/olvenir" --show-book -f native-$book -o native-$book.txt >/dev/null
    run olvenir --show-book -f native-$book -o cross-$book.txt >/dev/null
    text <cross-$book.txt | cmp native-$book.txt - || fail "the listings of the $book book differ"
    echo "$book book: $(wc -c <cross-$book) bytes, the same on $TARGET; listings the same"
  done
}

# Two games that the interface ends with a result: one that mates, one from a set-up position.
session() {
  printf '%s\r\n' xboard "protover 2" new easy "name Ann Other" force \
    "usermove e2e4" "usermove e7e5" "usermove f1c4" "usermove b8c6" "usermove d1h5" "usermove g8f6" \
    "usermove h5f7" playother "result 1-0 {White mates}" \
    new easy force "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 30" "usermove e2e4" "usermove e8d7" \
    "usermove e1d2" playother "result 1/2-1/2 {Draw agreed}" "ping 9" quit
}

# The logs without the clock: the date and time of writing differ between the two runs.
without_clock() { text | sed -E 's/[0-9]{4}\.[0-9]{2}\.[0-9]{2}_[0-9]{2}:[0-9]{2}:[0-9]{2}/DATE_TIME/; /^\[(Date|Time) /d'; }

check_gamelog() {
  mkdir "$work/native" "$work/cross"
  (cd "$work/native" && session | "$HOST/olvenir" --no-book --no-random >output.txt)
  (cd "$work/cross" && session | run olvenir --no-book --no-random >output.txt)
  cd "$work/cross"
  # Every line the engine wrote ends in CR LF, the line end of Windows.
  local lines crlf
  lines=$(wc -l <output.txt)
  crlf=$(grep -c $'\r$' output.txt || true)
  [[ $lines -gt 20 && $crlf == "$lines" ]] || fail "$crlf of $lines output lines end in CR LF"
  text <output.txt | cmp ../native/output.txt - || fail "the answers differ from the native engine's"
  for log in GameLog GameLog.pgn GameLog.fen; do
    [[ $(grep -c $'\r$' $log) == $(wc -l <$log) ]] || fail "$log has lines without CR LF"
    cmp <(without_clock <$log) <(without_clock <../native/$log) || fail "$log differs from the native one"
  done
  local reader
  reader=$(command -v pgn-extract || echo /usr/games/pgn-extract)
  [[ -x $reader ]] || skip "pgn-extract is not installed"
  "$reader" GameLog.pgn -o checked.pgn 2>reader.txt || fail "pgn-extract: $(cat reader.txt)"
  grep -q '2 games matched out of 2\.' reader.txt || fail "pgn-extract: $(cat reader.txt)"
  ! grep -qE 'Failed|No |Unknown|Missing|llegal' reader.txt || fail "pgn-extract: $(cat reader.txt)"
  "$reader" ../native/GameLog.pgn -o ../native/checked.pgn 2>/dev/null
  cmp <(without_clock <checked.pgn) <(without_clock <../native/checked.pgn) || fail "pgn-extract reads other games"
  echo "output and logs in CR LF, the same as the native engine's; pgn-extract read both games"

  # Engines sharing one folder, all writing at the same moment: every record arrives whole.
  mkdir ../shared
  cd ../shared
  local engines=8
  for ((i = 0; i < engines; ++i)); do
    session | run olvenir --no-book --no-random >/dev/null 2>>errors.txt &
  done
  wait
  [[ ! -s errors.txt ]] || fail "engines sharing a folder: $(cat errors.txt)"
  [[ $(text <GameLog | grep -c '_White mates$') == "$engines" ]] || fail "shared GameLog: $(cat GameLog)"
  [[ $(text <GameLog.fen | wc -l) == $((2 * engines)) ]] || fail "shared GameLog.fen: $(cat GameLog.fen)"
  "$reader" GameLog.pgn -o checked.pgn 2>reader.txt || fail "pgn-extract: $(cat reader.txt)"
  grep -q "$((2 * engines)) games matched out of $((2 * engines))\." reader.txt || fail "pgn-extract: $(cat reader.txt)"
  echo "$engines engines in one folder: every game logged whole"
}

# The main thread searches as the helpers do, and 96 plies of the full search need some 3 MB:
# the link must raise Windows' default reserve of 1 or 2 MB.
check_stack() {
  local program reserve
  for program in olvenir olvenir-bench; do
    reserve=$(x86_64-w64-mingw32-objdump -p "$CROSS/$program.exe" | sed -n 's/^SizeOfStackReserve[[:space:]]*//p')
    echo "$program.exe: stack reserve 0x$reserve"
    [[ $((16#$reserve)) == $((8 << 20)) ]] || fail "$program.exe reserves 0x$reserve bytes of stack"
  done
}

case $TARGET/$check in
  */perft) check_perft ;;
  */bench) check_bench ;;
  */pipe) check_transcripts "" ;;
  windows/win32-pipe) check_transcripts -win32-pipe ;;
  */book) check_book ;;
  windows/gamelog) check_gamelog ;;
  windows/stack) check_stack ;;
  aarch64/deb) RUN=$EMULATOR bash "$SOURCE/tests/scripts/debian_package.sh" "$CROSS" "$SOURCE" arm64 ;;
  *) echo "no check $check for $TARGET" >&2; exit 2 ;;
esac
