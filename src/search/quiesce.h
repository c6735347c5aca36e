// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Fail-soft capture search below the horizon, with stand pat, king-capture detection and its
// own table. Never polls the input; only counts its nodes.
#pragma once
#include "board/move.h"
#include "search/searchthread.h"

i32 QuiescenceSearch(SearchThread& t, i32 alpha, i32 beta, i32 ply, const Move* last_move);
