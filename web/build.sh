#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# Builds the page in one go: the engine as WebAssembly with its npm package (build-web), the
# page's npm packages from the lockfile, and the page laid out in build-web/page with all it
# loads (nothing comes from elsewhere, so it works offline once served). Serve it with
# `node web/server.mjs`. Extra arguments go to the engine's CMake configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OLVENIR_WEB_BUILD:-$root/build-web}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" "$@"
cmake --build "$build"
(cd "$root/web" && npm ci --no-audit --no-fund </dev/null)

page=$build/page
modules=$root/web/node_modules
rm -rf "$page"
mkdir -p "$page/lib" "$page/engine"
cp "$root"/web/src/* "$page/"
cp "$modules/chess.js/dist/esm/chess.js" "$modules/chessground/dist/chessground.min.js" \
  "$modules"/chessground/assets/chessground.{base,brown,cburnett}.css "$page/lib/"
cp -r "$build/npm/index.js" "$build/npm/session.js" "$build/npm/dist" "$page/engine/"
echo "The page is in $page"
