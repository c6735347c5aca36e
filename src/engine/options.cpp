// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The handlers of the options and their table, and each protocol's way of writing a value.
#include "engine/options.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/castling.h"
#include "engine/analysis.h"
#include "engine/engine.h"
#include "game/game.h"
#include "io/channel.h"
#include "search/hash.h"
#include "search/pool.h"
#include "search/rootsearch.h"
#include "search/strength.h"

// Turns option values from text to engine settings and back, for UCI and xboard alike, from one
// table of function pointers. An incoming value is parsed by its option's kind and checked against
// the row's range or choices, then goes to the row's set handler as a plain number; announcements
// run the other way, from the row's value function to a line sent out. The handlers write to
// several places: option_values, engine_state, the chess960 flag, the analysis lines and the hash
// tables. They check no range themselves, so a caller that reaches a set handler directly must do
// so first.
OptionValues option_values{true, true, MOVE_OVERHEAD_DEFAULT};

namespace {

OptionResult Done() { return OptionResult::DONE; }

// ---- the handlers: each takes a value already within its option's range ----

i64 HashValue() { return engine_state.hash_size; }
OptionResult SetHash(i64 megabytes) {
  // Tables too large for this machine leave the old ones in place: a game in progress goes on.
  if (!EngineSearch().tables.Resize(static_cast<i32>(megabytes))) return OptionResult::NO_MEMORY;
  // Written only after Resize has succeeded, so HashValue goes on reporting the size of the tables
  // really in place.
  engine_state.hash_size = static_cast<i32>(megabytes);
  return Done();
}

i64 PonderValue() { return option_values.ponder; }
OptionResult SetPonder(i64 on) {
  option_values.ponder = on != 0;
  return Done();
}

// UCI's switch stays as asked even without a book file: the interface showed it so.
i64 OwnBookValue() { return option_values.own_book; }
OptionResult SetOwnBook(i64 on) {
  option_values.own_book = on != 0;
  // SwitchBook answers true at once when the book is already in the state asked for, and switching
  // off cannot fail, so NO_BOOK_FILE comes only from a switch from off to on.
  return SwitchBook(on != 0) ? Done() : OptionResult::NO_BOOK_FILE;
}

// The book file is read when the book is asked for, and freed when it is refused.
i64 BookValue() { return engine_state.use_book; }
// A failed switch leaves engine_state.use_book as it was, and BookValue reads that field, so this
// option shows the book's real state where OwnBook shows the wish.
OptionResult SetBook(i64 on) { return SwitchBook(on != 0) ? Done() : OptionResult::NO_BOOK_FILE; }

i64 RandomValue() { return engine_state.use_random; }
OptionResult SetRandom(i64 on) {
  engine_state.use_random = on != 0;
  return Done();
}

i64 ResignValue() { return engine_state.may_resign; }
OptionResult SetResign(i64 on) {
  engine_state.may_resign = on != 0;
  return Done();
}

// Fills the value slot of a button's row; both writers skip value() for that kind.
i64 NoValue() { return 0; }
OptionResult ClearHash(i64) {
  EngineSearch().tables.Clear();
  return Done();
}

i64 MoveOverheadValue() { return option_values.move_overhead; }
OptionResult SetMoveOverhead(i64 milliseconds) {
  option_values.move_overhead = milliseconds;
  return Done();
}

i64 Chess960Value() { return chess960; }
// The same flag is written by xboard's "variant" and "new" commands, so a change here holds for
// both protocols.
OptionResult SetChess960(i64 on) {
  chess960 = on != 0;
  return Done();
}

i64 LimitStrengthValue() { return engine_state.limit_strength; }
OptionResult SetLimitStrength(i64 on) {
  engine_state.limit_strength = on != 0;
  return Done();
}

i64 EloValue() { return engine_state.strength_elo; }
// The rating is stored whether or not the limit is on, so UCI_Elo and UCI_LimitStrength may arrive
// in either order.
OptionResult SetElo(i64 elo) {
  engine_state.strength_elo = static_cast<i32>(elo);
  return Done();
}

i64 MultiPvValue() { return AnalysisLines(); }
OptionResult SetMultiPv(i64 lines) {
  SetAnalysisLines(static_cast<i32>(lines));
  return Done();
}

i64 ThreadsValue() { return engine_state.threads; }
OptionResult SetThreads(i64 threads) {
  engine_state.threads = static_cast<i32>(threads);
  return Done();
}

// Another search finds nothing it can use in the tables of the one before: they are emptied.
i64 SearchValue() { return engine_state.root_search; }
OptionResult SetSearch(i64 index) {
  // Naming the search already in force returns before the Clear below, so an interface that
  // repeats its settings does not cost the engine its tables.
  if (index == engine_state.root_search) return Done();
  engine_state.root_search = static_cast<i32>(index);
  EngineSearch().tables.Clear();
  return Done();
}
const char* SearchName(i32 index) { return RootSearchAt(index).Name(); }

using K = OptionKind;
// The order is the order of the announcements.
const OptionDef OPTIONS[] = {
    {"Hash", K::SPIN, IN_UCI, 1, MAX_HASH_SIZE, "--hash-size", "megabytes of the hash tables, rebuilt at once (empty)",
     HashValue, SetHash},
    {"Ponder", K::CHECK, IN_UCI, 0, 1, nullptr, "tells the engine that the interface may ask it to ponder", PonderValue,
     SetPonder},
    {"OwnBook", K::CHECK, IN_UCI, 0, 1, "--no-book", "plays from the book of the working folder while the game is in it",
     OwnBookValue, SetOwnBook},
    {"Book", K::CHECK, IN_XBOARD, 0, 1, "--no-book", "plays from the book; off frees it, on reads its file again",
     BookValue, SetBook},
    {"Random", K::CHECK, IN_BOTH, 0, 1, "--no-random",
     "varies the choice among moves of nearly the same score; analysis (`infinite`, a bare `go`, `MultiPV` above 1) plays its first line",
     RandomValue, SetRandom},
    {"Resign", K::CHECK, IN_XBOARD, 0, 1, "--no-resign", "resigns a lost game", ResignValue, SetResign},
    {"Clear Hash", K::BUTTON, IN_UCI, 0, 0, nullptr, "empties the hash tables", NoValue, ClearHash},
    {"Move Overhead", K::SPIN, IN_UCI, 0, MOVE_OVERHEAD_MAX, nullptr,
     "milliseconds kept back from every clock for the interface's delays", MoveOverheadValue, SetMoveOverhead},
    {"UCI_Chess960", K::CHECK, IN_UCI, 0, 1, nullptr,
     "Chess960: FENs in X-FEN or Shredder-FEN, castling as the king taking its own rook (`e1h1`)", Chess960Value,
     SetChess960},
    {"UCI_LimitStrength", K::CHECK, IN_BOTH, 0, 1, "--elo", "plays at the rating of `UCI_Elo` instead of full strength",
     LimitStrengthValue, SetLimitStrength},
    {"UCI_Elo", K::SPIN, IN_BOTH, STRENGTH_ELO_MIN, STRENGTH_ELO_MAX, "--elo",
     "the rating played at while `UCI_LimitStrength` is on", EloValue, SetElo},
    {"MultiPV", K::SPIN, IN_BOTH, 1, MAX_ANALYSIS_LINES, nullptr, "lines of analysis, each with its own score", MultiPvValue,
     SetMultiPv},
    {"Threads", K::SPIN, IN_UCI, 1, MAX_SEARCH_THREADS, "--threads", "search threads, from the next search on", ThreadsValue,
     SetThreads},
    {"Search", K::COMBO, IN_BOTH, 0, 0, "--search", "the root search, from the next search on (the tables are emptied)",
     SearchValue, SetSearch, RootSearchCount, SearchName},
};

bool IsSameText(const char* a, const char* b, bool any_case) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
    const bool same = any_case ? std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))
                               : *a == *b;
    if (!same) return false;
  }
  // The loop stops as soon as one text ends, so the two are equal only if both stand at their end:
  // "Hash" against "Hash2" compares the terminator with '2' and fails.
  return *a == *b;
}

// The written value of the option now, as UCI gives a default.
void WriteUciDefault(const OptionDef& option, char* out, size_t size) {
  switch (option.kind) {
    case OptionKind::CHECK:
      std::snprintf(out, size, " default %s", option.value() != 0 ? "true" : "false");
      break;
    case OptionKind::SPIN:
      std::snprintf(out, size, " default %" PRId64 " min %" PRId64 " max %" PRId64, option.value(), option.min, option.max);
      break;
    case OptionKind::COMBO: {
      i32 used = std::snprintf(out, size, " default %s", option.choice(static_cast<i32>(option.value())));
      // snprintf returns the length it wanted, not what it wrote, so used can pass size; the
      // condition stops the loop before the remaining size would wrap round. With size 512 and
      // used 505, a piece of 11 characters makes used 516: the text is cut at 511 characters and
      // the loop ends.
      for (i32 i = 0; i < option.choice_count() && used >= 0 && static_cast<size_t>(used) < size; i++)
        used += std::snprintf(out + used, size - static_cast<size_t>(used), " var %s", option.choice(i));
      break;
    }
    case OptionKind::STRING:
      std::snprintf(out, size, " default %s", option.text()[0] != '\0' ? option.text() : "<empty>");
      break;
    case OptionKind::BUTTON:
      // The buffer from WriteUciOption is not initialised, so a button must leave an empty text
      // here for the line to end after its type.
      out[0] = '\0';
      break;
  }
}

// Indexed by the number of the OptionKind, so both lists must keep the order of that enum.
constexpr const char* UCI_KIND_NAMES[] = {"check", "spin", "combo", "button", "string"};
constexpr const char* XBOARD_KIND_NAMES[] = {"-check", "-spin", "-combo", "-button", "-string"};
// Compares counts only, and relies on STRING staying the last kind; a swapped order would still
// compile.
static_assert(std::size(UCI_KIND_NAMES) == static_cast<size_t>(OptionKind::STRING) + 1);
static_assert(std::size(XBOARD_KIND_NAMES) == std::size(UCI_KIND_NAMES));

// The choice of that name, -1 for none.
i32 FindChoice(const OptionDef& option, const char* value, bool any_case) {
  for (i32 i = 0; i < option.choice_count(); i++)
    if (IsSameText(option.choice(i), value, any_case)) return i;
  return -1;
}

// A combo's bounds are its choices, not the row's min and max (both 0 for Search); the index
// passed on is in range because the search for the name produced it.
OptionResult SetChoice(const OptionDef& option, const char* value, bool any_case) {
  const i32 index = FindChoice(option, value, any_case);
  return index < 0 ? OptionResult::REFUSED : option.set(index);
}

// A whole number, blanks allowed before it (and after it, where trailing_blanks says so).
bool ReadWholeNumber(const char* text, bool trailing_blanks, i64* number) {
  while (*text == ' ' || *text == '\t') ++text;
  // strtoll skips white space of its own, newlines included, so the first character is checked
  // here: past the blanks allowed above it must be a sign or a digit.
  if (*text != '+' && *text != '-' && (*text < '0' || *text > '9')) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would refuse a good number.
  errno = 0;
  const long long read = std::strtoll(text, &end, 10);
  // The first test catches a lone sign, the second a number beyond 64 bits.
  if (end == text || errno == ERANGE) return false;
  while (trailing_blanks && (*end == ' ' || *end == '\t')) ++end;
  // Whatever is left makes the text no whole number: "12x" and "1.5" both end here.
  if (*end != '\0') return false;
  *number = read;
  return true;
}

OptionResult SetSpin(const OptionDef& option, const char* value, bool trailing_blanks) {
  i64 number = 0;
  // The range, both ends included, is tested on the full 64-bit number before handlers such as
  // SetHash narrow it to 32 bits; otherwise 4294967297 would arrive there as 1.
  if (!ReadWholeNumber(value, trailing_blanks, &number) || number < option.min || number > option.max)
    return OptionResult::REFUSED;
  return option.set(number);
}

}  // namespace

i32 OptionCount() { return static_cast<i32>(std::size(OPTIONS)); }

// The index is not checked: it must lie from 0 to OptionCount() - 1.
const OptionDef& OptionAt(i32 index) { return OPTIONS[index]; }

// The protocol is a mask: IN_BOTH finds an option that either protocol offers, which is how
// xboard's "memory" reaches the UCI-only Hash. Case is ignored for exactly IN_UCI, so a lookup
// with IN_BOTH needs the name as the table spells it. The pointer leads into the constant table
// and stays valid; null means no such option.
const OptionDef* FindProtocolOption(const char* name, u8 protocol) {
  for (const OptionDef& option : OPTIONS)
    if ((option.protocols & protocol) != 0 && IsSameText(option.name, name, protocol == IN_UCI)) return &option;
  return nullptr;
}

void WriteUciOption(const OptionDef& option, char* line, size_t size) {
  char rest[512];
  WriteUciDefault(option, rest, sizeof rest);
  std::snprintf(line, size, "option name %s type %s%s", option.name, UCI_KIND_NAMES[static_cast<i32>(option.kind)], rest);
}

void WriteXboardOption(const OptionDef& option, char* line, size_t size) {
  // Starts empty because a button adds nothing to it.
  char rest[512] = "";
  switch (option.kind) {
    case OptionKind::CHECK:
      std::snprintf(rest, sizeof rest, " %d", option.value() != 0 ? 1 : 0);
      break;
    case OptionKind::SPIN:
      std::snprintf(rest, sizeof rest, " %" PRId64 " %" PRId64 " %" PRId64, option.value(), option.min, option.max);
      break;
    case OptionKind::COMBO: {
      // The choice in force is marked unless it is the first, which an interface takes anyway.
      const i64 chosen = option.value();
      i32 used = 0;
      // With choices A, B and C and B in force, the passes append " A", " /// *B" and " /// C".
      // The bound on used guards against a cut text, as in WriteUciDefault.
      for (i32 i = 0; i < option.choice_count() && static_cast<size_t>(used) < sizeof rest; i++)
        used += std::snprintf(rest + used, sizeof rest - static_cast<size_t>(used), "%s%s%s", i > 0 ? " /// " : " ",
                              i == chosen && i > 0 ? "*" : "", option.choice(i));
      break;
    }
    case OptionKind::STRING:
      std::snprintf(rest, sizeof rest, " %s", option.text());
      break;
    case OptionKind::BUTTON:
      break;
  }
  // The rest brings its own leading blank, so a button's text closes right after "-button".
  std::snprintf(line, size, "feature option=\"%s %s%s\"", option.name, XBOARD_KIND_NAMES[static_cast<i32>(option.kind)],
                rest);
}

OptionResult SetOptionFromUci(const OptionDef& option, const char* value) {
  switch (option.kind) {
    case OptionKind::CHECK:
      if (IsSameText(value, "true", true)) return option.set(1);
      if (IsSameText(value, "false", true)) return option.set(0);
      return OptionResult::REFUSED;
    case OptionKind::SPIN:
      return SetSpin(option, value, false);
    case OptionKind::COMBO:
      return SetChoice(option, value, true);
    // A button's value text is ignored, and its handler gets 0.
    case OptionKind::BUTTON:
      return option.set(0);
    case OptionKind::STRING:
      return option.set_text(value);
  }
  return OptionResult::REFUSED;
}

OptionResult SetOptionFromXboard(const OptionDef& option, const char* value) {
  switch (option.kind) {
    case OptionKind::CHECK:
      // An empty text is refused by the first test, so value[1] is read only when a digit stands
      // before it; "10" fails on the second.
      if ((value[0] != '0' && value[0] != '1') || value[1] != '\0') return OptionResult::REFUSED;
      return option.set(value[0] == '1');
    case OptionKind::SPIN:
      // Blanks after the number are accepted here, while UCI's spin refuses them.
      return SetSpin(option, value, true);
    case OptionKind::COMBO:
      return SetChoice(option, value, false);
    case OptionKind::BUTTON:
      return option.set(0);
    case OptionKind::STRING:
      return option.set_text(value);
  }
  return OptionResult::REFUSED;
}

// Values are read at the moment of the call, so a repeated announcement shows the settings as they
// then stand, not those of the start.
void SendOptionAnnouncements(u8 protocol) {
  for (const OptionDef& option : OPTIONS) {
    if ((option.protocols & protocol) == 0) continue;
    char line[600];
    if (protocol == IN_UCI) WriteUciOption(option, line, sizeof line);
    else WriteXboardOption(option, line, sizeof line);
    SendCommand(line);
  }
}
