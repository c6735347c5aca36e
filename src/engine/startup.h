// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Start-up: the table initialisers, the command-line options and the five modes (version,
// help, book building, book listing, play), and the shutdown.
#pragma once
#include "board/types.h"
#include "engine/options.h"

struct OptionEntry {
  char name[64];
  char value[512];
  u8 is_flag;
  u8 present;
};

inline constexpr i32 OPTION_COUNT = 29;
extern char MY_FILE_NAME[32];


// The tables every program of the engine builds first: the random seed, the bit counts, the
// bitboards, the evaluation's tables, the keys, and the settings' start values.
void InitializeEngineTables();
void Initialize(int argc, char** argv);
// Start-up as play mode does it for a program that searches in-process (the bench, the data
// maker): a table of that many megabytes, no book, no variation, no thinking output, no pondering.
void InitializeInProcess(const char* program, i32 hash_megabytes);
void Finalize();
// --no-book was given: no book unless the interface asks for one.
bool IsBookRefusedByOption();
void ParseParameters(char** argv, int argc);
void PrintVersion();
i32 GetOptionIndex(const OptionEntry* table, i32 count, const char* argument);
bool IsKnownOption(const OptionEntry* table, i32 count, const char* argument);
bool IsPresentOption(const OptionEntry* table, i32 count, const char* name);
void SetOptionValueByName(OptionEntry* table, i32 count, const char* name, const char* value);
const char* GetOptionValueByName(const OptionEntry* table, i32 count, const char* name);
void EnsureOptionConfiguration(const OptionEntry* table, i32 count, i32 pairs, ...);
