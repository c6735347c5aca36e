#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Every tracked source file opens with the licence and copyright lines (tools/spdx.sh --check
# names the ones that do not; tools/spdx.sh adds them). The checker is first shown a small
# tree, as an unpacked source archive and as a git repository, with one file that has the
# lines and one that lacks them, which it must name.
#
# usage: spdx_lines.sh BUILD_DIR SOURCE_DIR
set -u
SOURCE=$(cd "$2" && pwd)
NAME=spdx_lines
fail() { echo "$NAME: $*" >&2; exit 1; }


work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in archive git; do
  fixture=$work/$kind
  mkdir -p "$fixture/build/src"
  printf '%s\n' '// SPDX-License-Identifier: GPL-3.0-or-later' '// Copyright (C) 2026-2027 The Olvenir developers' \
    'int kept;' >"$fixture/kept.cpp"
  printf '%s\n' '#!/bin/sh' 'echo bare' >"$fixture/bare.sh"
  echo 'int generated;' >"$fixture/build/src/generated.cpp"
  if [ $kind = git ]; then
    command -v git >/dev/null || continue
    git -C "$fixture" init -q && git -C "$fixture" add kept.cpp bare.sh
  fi
  found=$(bash "$SOURCE/tools/spdx.sh" --check "$fixture" 2>&1) && fail "$kind: the checker passed a file without the lines"
  case $found in *"bare.sh has no licence"*) ;; *) fail "$kind: the checker did not name bare.sh: $found" ;; esac
  case $found in *kept.cpp* | *generated.cpp*) fail "$kind: the checker named more than bare.sh: $found" ;; esac
  bash "$SOURCE/tools/spdx.sh" "$fixture" >/dev/null || fail "$kind: the lines could not be added"
  [ "$(sed -n 1,5p "$fixture/bare.sh")" = '#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers

echo bare' ] || fail "$kind: added as: $(cat "$fixture/bare.sh")"
  bash "$SOURCE/tools/spdx.sh" --check "$fixture" >/dev/null 2>&1 || fail "$kind: the checker refuses the file it mended"
done

bash "$SOURCE/tools/spdx.sh" --check "$SOURCE"
