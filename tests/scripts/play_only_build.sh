#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# A person who only plays builds the engine without GoogleTest: the build says that the tests
# are left out, makes an engine that plays, and registers no test. GoogleTest is hidden from
# this build as if it were not installed (CMAKE_DISABLE_FIND_PACKAGE_GTest).
#
# usage: play_only_build.sh BUILD_DIR SOURCE_DIR
set -u
SOURCE=$(cd "$2" && pwd)
NAME=play_only_build
fail() { echo "$NAME: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$SOURCE" -B "$work/build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DOLVENIR_LTO_PGO=OFF \
  -DOLVENIR_WERROR="${OLVENIR_WERROR:-OFF}" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure failed"; }
grep -q "GoogleTest not found (Debian: libgtest-dev): the tests are left out" "$work/configure.log" ||
  fail "the configure step does not say that the tests are left out"
cmake --build "$work/build" --target olvenir -j2 >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "build failed"; }
# Quit only once the move is there, so that the search is never cut short.
coproc ENGINE { "$work/build/olvenir"; }
printf 'xboard\nprotover 2\nnew\nsd 2\ngo\n' >&"${ENGINE[1]}"
answer=
while read -r -t 60 line <&"${ENGINE[0]}"; do
  case $line in "move "*) answer=$line; break ;; esac
done
echo quit >&"${ENGINE[1]}"
wait "$ENGINE_PID"
[ -n "$answer" ] || fail "the engine built without GoogleTest played no move"
tests=$(ctest --test-dir "$work/build" -N | sed -n 's/^Total Tests: //p')
[ "$tests" = 0 ] || fail "a build without GoogleTest registers $tests tests"
echo "$NAME: built and played ($answer) without GoogleTest"
