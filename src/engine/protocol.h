// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The xboard protocol's command interpreter, its feature negotiation, and its answers to the
// lines that arrive while the search runs. Owns the feature table.
#pragma once
#include "io/channel.h"

struct Feature {
  char name[32];
  char value[32];
  u8 accepted;
};

inline constexpr i32 FEATURE_COUNT = 17;
extern Feature FEATURES[FEATURE_COUNT];

void ParseCommand(const char* line);
// The interface has spoken this protocol: "xboard", "protover" or a move has come.
bool HasXboardGameBegun();
// Thinking lines go out when "post" is on, except in a game with an interface of the
// protocol's first version ("xboard" and no "protover 2") that never sent "post": some of
// those take any line that ends in a move for the engine's move.
bool IsThinkingShown();
void ReceiveFeature(const char* line);
// The "stat01:" answer outside a search, in analysis mode: the figures of the analysis that
// ended on the position now on the board, or zeros when none did.
void SendAnalysisProgress();
// Makes the search answer waiting lines and report its best lines the xboard way, and the
// channel refuse a line it cannot take with an error line.
void UseXboardSearch();
