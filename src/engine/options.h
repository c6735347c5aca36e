// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The one table of the engine's options: each written once with its kind, range or choices,
// the protocols that offer it, its command-line flag and what it changes; from it come both
// protocols' announcements and their handling of a new value. Owns the values of the options
// that no other module keeps (written by the handlers and when a protocol starts).
#pragma once
#include <cstddef>

#include "board/types.h"

enum class OptionKind : u8 { CHECK, SPIN, COMBO, BUTTON, STRING };

// Which protocols offer an option (the xboard one's hash size and cores come by their own
// commands, "memory" and "cores", mapped onto Hash and Threads).
inline constexpr u8 IN_UCI = 1;
inline constexpr u8 IN_XBOARD = 2;
inline constexpr u8 IN_BOTH = IN_UCI | IN_XBOARD;

// What a new value came to; the protocols word each answer their own way.
enum class OptionResult : u8 {
  DONE,
  REFUSED,       // not a value of the option: nothing changed
  NO_MEMORY,     // the tables of the new size cannot be had: they stay as they were
  NO_BOOK_FILE,  // the book was asked for and there is no book file to read
};

struct OptionDef {
  const char* name;
  OptionKind kind;
  u8 protocols;
  i64 min;           // spin only
  i64 max;
  const char* flag;  // the command-line flag that sets its start, or null
  const char* what;  // what it changes and when: the README's table says it
  i64 (*value)();    // now: check 0 or 1, spin the number, combo the choice's index
  OptionResult (*set)(i64 value);  // a value within the range (a button's is 0)
  i32 (*choice_count)() = nullptr;   // combo only: the choices, in their order
  const char* (*choice)(i32 index) = nullptr;
  const char* (*text)() = nullptr;   // string only
  OptionResult (*set_text)(const char* text) = nullptr;
};

// The values no other module keeps.
struct OptionValues {
  bool ponder;        // the interface may ask the engine to ponder (UCI)
  bool own_book;      // UCI plays from its book
  i64 move_overhead;  // milliseconds kept back from every UCI clock
};
extern OptionValues option_values;

// The hash sizes the engine takes, in megabytes: the tables count their bytes in 32 bits.
inline constexpr i64 MAX_HASH_SIZE = 4095;
inline bool IsValidHashSize(i64 megabytes) { return megabytes >= 1 && megabytes <= MAX_HASH_SIZE; }

inline constexpr i64 MOVE_OVERHEAD_DEFAULT = 100;
inline constexpr i64 MOVE_OVERHEAD_MAX = 5000;

i32 OptionCount();
const OptionDef& OptionAt(i32 index);
// The option of that name offered in the protocol; UCI names are read without regard to case.
const OptionDef* FindProtocolOption(const char* name, u8 protocol);

// "option name Hash type spin default 128 min 1 max 4095", without the line's end.
void WriteUciOption(const OptionDef& option, char* line, size_t size);
// "feature option=\"UCI_Elo -spin 1500 600 2000\"".
void WriteXboardOption(const OptionDef& option, char* line, size_t size);
// Sends the announcements of the protocol's options, in the table's order.
void SendOptionAnnouncements(u8 protocol);
// A new value as each protocol writes it: UCI's true/false and choice names in any case, the
// xboard 0/1 and the choice as announced; a spin takes a whole number within its range.
OptionResult SetOptionFromUci(const OptionDef& option, const char* value);
OptionResult SetOptionFromXboard(const OptionDef& option, const char* value);
