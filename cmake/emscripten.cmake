# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Olvenir developers
#
# The WebAssembly build for browsers and Node with Debian's emscripten and node-acorn:
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake && cmake --build build-web
# It makes the engine twice, with threads (for pages that are cross-origin isolated) and
# without (for all others); cmake/web.cmake says how.
set(OLVENIR_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${OLVENIR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
