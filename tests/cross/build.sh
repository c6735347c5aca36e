#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Cross-builds the engine, its perft and bench tools and the channel probe for TARGET with the
# repository's toolchain file, in HOST_BUILD/cross/TARGET, and writes the launchers through
# which the native test programs talk to the cross-built ones:
#   run-olvenir, run-channel_probe               the program under the emulator, on our pipe
#   run-olvenir-win32-pipe, run-channel_probe-win32-pipe   (windows) behind a Win32 pipe
# usage: build.sh TARGET HOST_BUILD SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/common.sh" "$@"
need_toolchain
rm -f "$CROSS/built"
mkdir -p "$CROSS"

cmake -S "$SOURCE" -B "$CROSS" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DOLVENIR_WERROR="${OLVENIR_WERROR:-OFF}" >"$CROSS/configure.log" || { cat "$CROSS/configure.log"; exit 1; }
cmake --build "$CROSS" --target olvenir olvenir-perft olvenir-bench $([[ $TARGET == aarch64 ]] && echo olvenir_manual_gz olvenir_changelog_gz)
"$COMPILER" -std=c++20 -O2 -static -I"$SOURCE/src" "$SOURCE/tests/helpers/channel_probe.cpp" \
  "$CROSS/libolvenir_core.a" -o "$CROSS/channel_probe$EXE"

# A launcher that runs COMMAND... with the arguments it is given.
launcher() {
  local name=$1
  shift
  {
    echo '#!/bin/sh'
    [[ $TARGET == windows ]] && echo "export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all"
    echo "exec $* \"\$@\""
  } >"$CROSS/$name"
  chmod +x "$CROSS/$name"
}
for program in olvenir channel_probe; do
  launcher "run-$program" "'$EMULATOR'" "'$CROSS/$program$EXE'"
done
if [[ $TARGET == windows ]]; then
  "$COMPILER" -O2 -static "$SOURCE/tests/cross/pipe_relay.cpp" -o "$CROSS/pipe_relay.exe"
  for program in olvenir channel_probe; do
    launcher "run-$program-win32-pipe" "'$EMULATOR'" "'$CROSS/pipe_relay.exe'" "'Z:$CROSS/$program.exe'"
  done
fi
# Under Wine the first program run makes the prefix (several seconds): done here, once, not by
# the tests that run side by side.
run olvenir --version
touch "$CROSS/built"
