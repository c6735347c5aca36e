# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Shared by the cross-build tests: where the cross build of TARGET (windows or aarch64) lives,
# how its programs run on this machine, and the skip status for a machine without the cross
# compiler or the emulator (CI installs both, so there the tests run for real).
#   source common.sh TARGET HOST_BUILD SOURCE_DIR
TARGET=$1
HOST=$(cd "$2" && pwd)
SOURCE=$(cd "$3" && pwd)
CROSS=$HOST/cross/$TARGET
SKIP=77

case $TARGET in
  windows)
    TOOLCHAIN=$SOURCE/cmake/windows-x86_64.cmake
    COMPILER=x86_64-w64-mingw32-g++-posix
    EMULATOR=/usr/lib/wine/wine64
    PACKAGES="g++-mingw-w64-x86-64-posix wine wine64"
    EXE=.exe
    # The prefix (Wine's C: drive and registry) stays inside the build folder.
    export WINEPREFIX=$CROSS/wineprefix WINEDEBUG=-all
    ;;
  aarch64)
    TOOLCHAIN=$SOURCE/cmake/linux-aarch64.cmake
    COMPILER=aarch64-linux-gnu-g++
    EMULATOR=$(command -v qemu-aarch64-static || echo /usr/bin/qemu-aarch64-static)
    PACKAGES="g++-aarch64-linux-gnu qemu-user-static"
    EXE=
    ;;
  *)
    echo "unknown target $TARGET" >&2
    exit 2
    ;;
esac

skip() {
  echo "SKIPPED: $*"
  exit $SKIP
}

need_toolchain() {
  command -v "$COMPILER" >/dev/null || skip "$COMPILER is missing (apt-get install $PACKAGES)"
  [[ -x $EMULATOR ]] || skip "$EMULATOR is missing (apt-get install $PACKAGES)"
}

# The build test leaves the stamp only when every program was built.
need_build() {
  need_toolchain
  [[ -f $CROSS/built ]] || skip "the cross build in $CROSS did not complete (see the test cross_${TARGET}_build)"
}

# Runs a cross-built program (a name from the cross build folder) under the emulator.
run() {
  local program=$CROSS/$1$EXE
  shift
  "$EMULATOR" "$program" "$@"
}
