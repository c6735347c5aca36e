// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Start-up: the tables, the command line read into its options and the mode they choose; and
// the end, which stops the helpers before the tables they read are freed.
#include "engine/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/random.h"
#include "book/replacement.h"
#include "platform/signals.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "book/polyglot_info.h"
#include "book/polyglot_merge.h"
#include "engine/engine.h"
#include "engine/protocol.h"
#include "records/dump.h"
#include "records/filecheck.h"
#include "search/evaluate.h"
#include "search/rootsearch.h"
#include "search/hash.h"
#include "search/pool.h"
#include "search/strength.h"

// Set by SetProgramName before the options are read, so that every message about a bad option can
// begin with it. It holds at most 31 characters and the terminator.
char MY_FILE_NAME[32];

namespace {
// The one buffer behind GetOptionValueByName: each lookup overwrites the value the last one
// returned. At 512 bytes it is as large as an option's value field, so a stored value of 511
// characters still fits whole.
char bf[512];

// Stands in for -o when a book is made and for -f when one is shown. The name does not end in
// .bin, so making a book without -o builds the engine's own format.
constexpr char DEFAULT_BOOK[] = "olvenir.bk";
// Kept apart from engine_state.use_book, which also goes to 0 when the book file turns out to be
// missing; this one records the player's choice alone.
bool book_refused = false;  // --no-book
// Decides in TellMissingBook whether a missing file is an error to print or just a verbose note.
bool book_named = false;    // --book
constexpr i32 OPTION_VALUE_MAX = sizeof(OptionEntry::value) - 1;  // 511
constexpr i32 FORMAT_VALUE_MAX = 31;
constexpr size_t CONFIGURATION_DETAIL_SIZE = 128;  // the option names a configuration error lists
constexpr i64 MAX_FILTER_VALUE = 100000;
// Bounds the threads that read collections, both the default taken from the machine's cores and
// the value of --threads. Play checks --threads against MAX_SEARCH_THREADS instead.
constexpr i64 MAX_THREADS = 256;
constexpr int GAMES_LEFT_OUT_STATUS = 2;  // the book is written, without some bad games or empty
constexpr i64 MAX_PERCENT = 100;

// Every -f of the command line, in order: a book is built from several collections.
std::vector<std::string> input_paths;

// A flag takes no value and is merely marked present; any other option must come with one, after
// "=" or as the next argument.
struct OptionSpec {
  const char* name;
  bool is_flag;
};

// Lookups take the first match, so the order is part of the meaning.
constexpr OptionSpec OPTIONS[OPTION_COUNT] = {
    {"--hash-size", false}, {"--no-book", true},   {"--no-random", true}, {"--no-resign", true},
    {"--verbose", true},    {"--version", true},   {"--help", true},      {"--make-book", true},
    {"--show-book", true},  {"--format", false},   {"-f", false},         {"-o", false},
    {"--book", false},      {"--elo", false},       {"--threads", false},   {"--skip-bad-games", true},
    {"--min-elo", false},   {"--min-plies", false},
    {"--max-ply", false},   {"--min-game", false},  {"--min-score", false}, {"--only-white", true},
    {"--only-black", true}, {"--uniform", true},    {"--search", false},  {"--merge-book", true},
    {"--info-book", true},  {"--dump-book", false},  {"--setup-games", true},
};

// Help lines are padded with blanks to these widths as well as checked against them, so changing a
// width changes what PrintHelp writes.
constexpr i32 HELP_WIDTH = 79;         // lines without the program name
constexpr i32 HELP_NAMED_WIDTH = 69;   // lines with it, measured before it is put in
// A line with "%s" is itself used as a printf format with one argument, the program name, so it
// must hold exactly one "%s" and no other percent sign. A line without it is printed as plain
// text.
constexpr const char* HELP_LINES[] = {
    "Usage: %s [OPTIONS]",
    "",
    "Options:",
    "  --hash-size MB    specify maximum hash table size in megabytes (default: 128)",
    "  --book FILE       specify opening book file (default: olvenir.bk)",
    "  --threads N       search with N threads (default: 1; 1 to 256)",
    "  --no-book         disable opening book",
    "  --no-random       disable game variation",
    "  --no-resign       disable game resignation",
    "  --elo N           play at the strength of rating N (600 to 3000)",
    "  --search NAME     search with the root search NAME (default: classic)",
    "  --verbose         enable verbose output",
    "  --version         display version information and exit",
    "  --help            display this help and exit",
    "",
    "Book generation:",
    "  %s --make-book --format=pgn -f PGN [-o BOOK]",
    "  %s --make-book --format=txt -f TXT [-o BOOK]",
    "  %s --show-book [-f BOOK] -o TXT",
    "  %s --merge-book -f BIN -f BIN [-f BIN ...] -o BIN",
    "  %s --info-book -f BIN",
    "  %s --dump-book white|black -f BIN -o TXT",
    "",
    "A book file whose name ends in .bin is read and written in Polyglot format.",
    "",
    "Book generation from many games (with --make-book):",
    "  -f FILE|FOLDER    a collection (.gz, .bz2, .zst read as such); -f may repeat",
    "  --skip-bad-games  leave out games with illegal moves or set-up positions",
    "  --min-elo N       only games whose players are both rated N or more",
    "  --min-plies N     only games of N plies or more",
    "  --threads N       threads that read the collections (default: all cores)",
    "  --max-ply N       the first N plies of each game (default: 30)",
    "  --min-game N      a move needs N games (default: 5)",
    "  --min-score P     .bin: a move needs P percent of the points (default: 0)",
    "  --only-white      .bin: only White's moves (--only-black: Black's)",
    "  --uniform         .bin: every move weighs 1",
    "  --setup-games     .bin: games from a FEN tag count from there",
};
// Adding or removing a help line means changing this number too, or the build stops.
static_assert(std::size(HELP_LINES) == 37);

constexpr bool HasProgramName(std::string_view line) { return line.find("%s") != std::string_view::npos; }
// Runs at compile time through the assertion below. In a line with the program name the two
// characters "%s" are counted as they stand, which is why that limit is ten columns narrower.
constexpr bool HelpLinesFit() {
  for (std::string_view line : HELP_LINES) {
    if (static_cast<i32>(line.size()) > (HasProgramName(line) ? HELP_NAMED_WIDTH : HELP_WIDTH)) return false;
  }
  return true;
}
static_assert(HelpLinesFit(), "a help line is wider than its column");

// The format attribute lets the compiler check the arguments against the format string. As the
// function does not return, callers go straight on after a failed check as if the value were good,
// and FatalError must not return either.
[[noreturn]] void FatalErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalErrorF(const char* format, ...) {
  // Arguments of any length only make the message shorter, never overrun it.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  FatalError(message);
}

// Cuts text that is too long and ends the field with a terminator in either case. The size must be
// that of the whole field, and the text must not lie inside the field it is copied to.
void CopyText(char* field, size_t size, const char* text) {
  std::snprintf(field, size, "%s", text);
}

// Adds NAME to a list of option names joined by "and".
void AppendListItem(char* list, size_t size, const char* name) {
  // A full list has used equal to size - 1, which leaves room for the terminator alone, so further
  // names are dropped and the size passed on cannot reach 0. Adding "-f" and then "-o" to an empty
  // list gives "-f and -o".
  const size_t used = std::strlen(list);
  std::snprintf(list + used, size - used, "%s%s", used == 0 ? "" : " and ", name);
}

// Keeps what follows the last slash or backslash: "/usr/games/olvenir" becomes "olvenir". A null
// or empty path, as when the program is started without arguments, gets the fixed name.
void SetProgramName(const char* path) {
  // A path longer than the field is cut: the name only ever appears in messages.
  if (path == nullptr || path[0] == '\0') path = "olvenir";
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  CopyText(MY_FILE_NAME, sizeof MY_FILE_NAME, name);
}

// Fills the caller's table, which must have OPTION_COUNT entries, in the order of OPTIONS. No
// option starts out present, and ReadOptions marks those it meets.
void BuildOptionTable(OptionEntry* table) {
  for (i32 i = 0; i < OPTION_COUNT; ++i) {
    CopyText(table[i].name, sizeof table[i].name, OPTIONS[i].name);
    table[i].value[0] = '\0';
    table[i].is_flag = OPTIONS[i].is_flag;
    table[i].present = 0;
  }
}

// Compares whole names, for callers that already have a bare option name. An argument that may
// carry "=value" goes through GetOptionIndex instead.
i32 FindOption(const OptionEntry* table, i32 count, const char* name) {
  for (i32 i = 0; i < count; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return i;
  }
  return -1;
}

void StoreOptionValue(OptionEntry* table, const OptionEntry& option, const char* value) {
  // A value that does not fit its field is refused rather than cut into a different value.
  if (std::strlen(value) > static_cast<size_t>(OPTION_VALUE_MAX)) {
    // The message buffer is larger than a value but still finite, so a very long value is cut in
    // the message, while the option itself is refused whole.
    FatalErrorF("%s: invalid option value (\"%s=%s\")", MY_FILE_NAME, option.name, value);
  }
  // When an option is repeated the last value wins in the table. For -f every value is also kept
  // in input_paths, so modes that read one file see the last -f, and making or merging books sees
  // them all.
  SetOptionValueByName(table, OPTION_COUNT, option.name, value);
  if (std::strcmp(option.name, "-f") == 0) input_paths.emplace_back(value);
}

// Walks the arguments after the program name. An option with a value advances by one for
// "--format=pgn" and by two for "--format pgn". Anything that is not an option, or a value of one,
// ends the program, so there are no free-standing arguments.
void ReadOptions(OptionEntry* table, char** argv, int argc) {
  for (int i = 1; i < argc;) {
    const char* argument = argv[i];
    const i32 index = GetOptionIndex(table, OPTION_COUNT, argument);
    if (index < 0) FatalErrorF("%s: unrecognized option \"%s\"", MY_FILE_NAME, argument);
    const OptionEntry& option = table[index];
    if (option.is_flag) {
      table[index].present = 1;
      i += 1;
    } else if (const char* equals = std::strchr(argument, '='); equals != nullptr) {
      // The first "=" ends the name, so a value may hold more of them: "-o=a=b.txt" gives
      // "a=b.txt". Nothing after the "=" counts as an empty value, and the option is still
      // present.
      StoreOptionValue(table, option, equals + 1);
      i += 1;
    } else if (i + 1 < argc && !IsKnownOption(table, OPTION_COUNT, argv[i + 1])) {
      // The next argument is taken as the value unless it is an option itself: "--book --verbose"
      // is reported as a missing value rather than read as a book named "--verbose". A file with
      // such a name has to be given after "=".
      StoreOptionValue(table, option, argv[i + 1]);
      i += 2;
    } else {
      FatalErrorF("%s: option value not specified (\"%s\")", MY_FILE_NAME, argument);
    }
  }
}

// The decimal number at the start of the text, after blanks and one sign; digits beyond
// the limit stop counting, so a long number cannot overflow. No digits read as 0.
i64 ReadLeadingNumber(const char* text, i64 limit) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  // The comparison reads the sign and the increment steps over it, so exactly one sign is
  // accepted: "-5" gives -5, but "--5" meets a second sign where a digit is due and gives 0.
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  i64 number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Once the number is above the limit the remaining digits are passed over, and the result
    // stays above it. With a limit of 101, "12345" stops at 123, which is enough for a caller that
    // allows 100 to refuse it.
    if (number <= limit) number = number * 10 + (*text - '0');
  }
  return negative ? -number : number;
}

void PrintHelp() {
  PrintVersion();
  std::printf("\n");
  for (const char* line : HELP_LINES) {
    if (HasProgramName(line)) {
      char format[HELP_NAMED_WIDTH + 2];
      // The line is padded first and the name put in afterwards, so the printed width depends on
      // the name: 69 columns less the two of "%s" plus 7 for "olvenir" make 74.
      std::snprintf(format, sizeof format, "%-*s", HELP_NAMED_WIDTH, line);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::printf(format, MY_FILE_NAME);
#pragma GCC diagnostic pop
      std::printf("\n");
    } else {
      std::printf("%-*s\n", HELP_WIDTH, line);
    }
  }
}

void RunVersionMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 1, "--version", 1);
  PrintVersion();
  std::exit(0);
}

void RunHelpMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 1, "--help", 1);
  PrintHelp();
  std::exit(0);
}

// Writing the output would destroy the input it is made from.
void RefuseOutputOverInput(const char* input, const char* output) {
  // Checked before any output is opened. The modes that write a file call it for every input,
  // since a collection found in a folder could be the output as well.
  if (IsSameFile(input, output)) FatalErrorF("%s: the output file is the input file (\"-o %s\")", MY_FILE_NAME, output);
}

// A whole number from 0 to limit, or the option's invalid-value error.
i32 ReadCountOption(const OptionEntry* table, const char* name, i32 absent, i64 least, i64 limit) {
  // The absent value is returned as it is, without a check against least and limit, so the
  // caller's default must already be in range.
  if (!IsPresentOption(table, OPTION_COUNT, name)) return absent;
  const char* value = GetOptionValueByName(table, OPTION_COUNT, name);
  // ReadLeadingNumber would accept blanks, a sign or trailing text; this test refuses all of them,
  // and an empty value too. "30" passes, while "+30", "30x" and "" do not.
  bool digits = value[0] != '\0';
  for (const char* p = value; *p != '\0'; ++p) digits = digits && *p >= '0' && *p <= '9';
  // The limit is passed one higher so that a number just above it is still told apart: with a
  // limit of 256, "257" is read as 257 and refused.
  const i64 number = ReadLeadingNumber(value, limit + 1);
  if (!digits || number < least || number > limit) FatalErrorF("%s: invalid option value (\"%s=%s\")", MY_FILE_NAME, name, value);
  return static_cast<i32>(number);
}

// Works on its own copy of the name, in lower case, and takes a packing suffix off before looking
// at the ending: "Games.PGN.gz" becomes "games.pgn" and matches. A name that is nothing but ".pgn"
// does not match, as something must stand before the ending.
bool IsCollectionName(std::string name, bool is_pgn) {
  // tolower is defined for unsigned char values and EOF; a plain char may be negative for bytes
  // outside ASCII, hence the cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* packed : {".gz", ".bz2", ".zst"}) {
    const size_t n = std::strlen(packed);
    if (name.size() > n && name.compare(name.size() - n, n, packed) == 0) name.resize(name.size() - n);
  }
  const std::string_view end = is_pgn ? ".pgn" : ".txt";
  return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

// A folder stands for the collections in it (by their names: .pgn or .txt, perhaps
// compressed), in the order of their names; everything else is taken as a file.
std::vector<std::string> CollectionFiles(bool is_pgn) {
  std::vector<std::string> files;
  for (const std::string& path : input_paths) {
    std::error_code error;
    // A path that does not exist, or cannot be examined, is no directory here and goes into the
    // list as a file.
    if (!std::filesystem::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    // Looks at the folder's own entries and does not go down into subfolders. The error code
    // replaces exceptions: a folder that cannot be opened gives an empty list and the message
    // below.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
      std::error_code entry_error;
      if (it->is_regular_file(entry_error) && IsCollectionName(it->path().filename().string(), is_pgn)) {
        found.push_back(it->path().string());
      }
    }
    if (found.empty()) FatalErrorF("Error (no %s collection in folder): %s", is_pgn ? "pgn" : "txt", path.c_str());
    // The directory iterator gives entries in no defined order; sorting makes the order of the
    // collections the same on each run. It applies within one folder, while the -f paths keep the
    // order of the command line.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

// A share of the points in percent, as a decimal number from 0 to 100 ("67", "0.5"), as a
// fraction of 1.
double ReadPercentOption(const OptionEntry* table, const char* name) {
  if (!IsPresentOption(table, OPTION_COUNT, name)) return 0.0;
  const char* value = GetOptionValueByName(table, OPTION_COUNT, name);
  const char* p = value;
  // Counts the digits on both sides of the point, so "5." and ".5" are accepted and a lone "." is
  // not. Signs and exponents stop the scan early and fail the end-of-text test.
  i32 digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  // Malformed text becomes -1, which the range check below refuses with the same message as a
  // number above 100. A value of "67" is returned as 0.67.
  const double percent = digits > 0 && *p == '\0' ? std::strtod(value, nullptr) : -1.0;
  if (percent < 0.0 || percent > MAX_PERCENT) FatalErrorF("%s: invalid option value (\"%s=%s\")", MY_FILE_NAME, name, value);
  return percent / 100.0;
}

// What the book keeps: the Polyglot builder's options, of which the own format takes the
// first two.
BookFilter ReadBookFilter(const OptionEntry* table, bool is_bin) {
  BookFilter filter;
  // The filter's own initial values serve as the defaults, so an absent option leaves them
  // unchanged. The upper bound depends on the format, because the two kinds of book hold different
  // numbers of plies.
  filter.max_plies = ReadCountOption(table, "--max-ply", filter.max_plies, 0, is_bin ? MAX_POLYGLOT_PLIES : MAX_BOOK_PLIES);
  filter.min_games = ReadCountOption(table, "--min-game", filter.min_games, 0, MAX_FILTER_VALUE);
  filter.min_score = ReadPercentOption(table, "--min-score");
  const bool white = IsPresentOption(table, OPTION_COUNT, "--only-white");
  const bool black = IsPresentOption(table, OPTION_COUNT, "--only-black");
  if (white && black) FatalErrorF("%s: invalid option configuration (--only-white does not go with --only-black)", MY_FILE_NAME);
  // Without either option the side is -1, for both sides; the two together were refused just
  // above.
  filter.only_side = white ? WHITE : black ? BLACK : -1;
  filter.uniform = IsPresentOption(table, OPTION_COUNT, "--uniform");
  for (const char* name : {"--min-score", "--only-white", "--only-black", "--uniform", "--setup-games"}) {
    if (!is_bin && IsPresentOption(table, OPTION_COUNT, name)) {
      FatalErrorF("%s: invalid option configuration (%s builds Polyglot books, named *.bin)", MY_FILE_NAME, name);
    }
  }
  return filter;
}

// Everything is read and checked before the build starts: the format, the output name that decides
// the kind of book, the filter, the settings and the list of files. Ends the program with status
// 0, or GAMES_LEFT_OUT_STATUS when bad games were left out or the book is empty.
void RunMakeBookMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 15, "--make-book", 1, "--format", 1, "-f", 1, "-o", 0, "--skip-bad-games", 0,
                            "--min-elo", 0, "--min-plies", 0, "--threads", 0, "--max-ply", 0, "--min-game", 0,
                            "--min-score", 0, "--only-white", 0, "--only-black", 0, "--uniform", 0, "--setup-games", 0);
  char format[FORMAT_VALUE_MAX + 1];
  const char* value = GetOptionValueByName(table, OPTION_COUNT, "--format");
  if (std::strcmp(value, "pgn") != 0 && std::strcmp(value, "txt") != 0) {
    FatalErrorF("%s: invalid option value (\"--format=%s\")", MY_FILE_NAME, value);
  }
  // The value lies in the shared buffer and the lookups below would overwrite it. The field is
  // large enough because just "pgn" and "txt" get this far.
  CopyText(format, sizeof format, value);
  char output[sizeof bf];
  CopyText(output, sizeof output,
           IsPresentOption(table, OPTION_COUNT, "-o") ? GetOptionValueByName(table, OPTION_COUNT, "-o") : DEFAULT_BOOK);
  const BookFilter filter = ReadBookFilter(table, IsPolyglotBookPath(output));
  CollectionSettings settings{};
  settings.is_pgn = std::strcmp(format, "pgn") == 0;
  settings.skip_bad_games = IsPresentOption(table, OPTION_COUNT, "--skip-bad-games");
  settings.setup_games = IsPresentOption(table, OPTION_COUNT, "--setup-games");
  settings.min_elo = ReadCountOption(table, "--min-elo", 0, 0, MAX_FILTER_VALUE);
  settings.min_plies = ReadCountOption(table, "--min-plies", 0, 0, MAX_FILTER_VALUE);
  // hardware_concurrency may return 0 when the number of cores is not known; the clamp turns that
  // into one thread and keeps a large machine within the limit that --threads has.
  const i64 cores = std::clamp<i64>(std::thread::hardware_concurrency(), 1, MAX_THREADS);
  settings.threads = ReadCountOption(table, "--threads", static_cast<i32>(cores), 1, MAX_THREADS);
  // Progress is asked for when standard error is a terminal, so that a log file or a pipe does not
  // receive it.
  settings.progress = isatty(2) != 0;
  const std::vector<std::string> files = CollectionFiles(settings.is_pgn);
  std::vector<const char*> paths;
  for (const std::string& file : files) {
    RefuseOutputOverInput(file.c_str(), output);
    // These pointers refer to the strings in files, which must stay alive and unchanged until the
    // build returns.
    paths.push_back(file.c_str());
  }
  const BookMade made = MakeBookFromCollections(output, paths.data(), static_cast<i32>(paths.size()), &settings, &filter);
  const CollectionCounts counts = made.counts;
  const bool filtered = settings.min_elo > 0 || settings.min_plies > 0;
  // The counts are told when games may have been left out on request. Filtered games do not affect
  // the exit status; games counted as bad do.
  if (settings.skip_bad_games || filtered) {
    std::fprintf(stderr, "%lld games read, %lld left out", static_cast<long long>(counts.games),
                 static_cast<long long>(counts.bad));
    if (filtered) std::fprintf(stderr, ", %lld filtered out", static_cast<long long>(counts.filtered));
    std::fputc('\n', stderr);
  }
  // A book without a move plays like no book at all: the build says so rather than succeed.
  if (made.entries == 0) {
    std::fprintf(stderr, "Error (empty book): %s holds no move (%lld games read", output, static_cast<long long>(counts.games));
    if (settings.is_pgn) std::fprintf(stderr, "; a move needs %d games and a result above a loss", filter.min_games);
    std::fprintf(stderr, ")\n");
  }
  std::exit(counts.bad > 0 || made.entries == 0 ? GAMES_LEFT_OUT_STATUS : 0);
}

// Polyglot books built in parts (on several machines, from parts of a collection) become one.
void RunMergeBookMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 3, "--merge-book", 1, "-f", 1, "-o", 1);
  char output[sizeof bf];
  CopyText(output, sizeof output, GetOptionValueByName(table, OPTION_COUNT, "-o"));
  // EnsureOptionConfiguration can tell that -f was given but not how often, so the number of books
  // is checked here.
  if (input_paths.size() < 2) FatalErrorF("%s: invalid option configuration (--merge-book needs two -f books or more)", MY_FILE_NAME);
  std::vector<const char*> paths;
  for (const std::string& path : input_paths) {
    paths.push_back(path.c_str());
    if (!IsPolyglotBookPath(path.c_str())) FatalErrorF("%s: --merge-book merges Polyglot books, named *.bin (\"-f %s\")", MY_FILE_NAME, path.c_str());
    RequireFile(path.c_str());
    RefuseOutputOverInput(path.c_str(), output);
  }
  if (!IsPolyglotBookPath(output)) FatalErrorF("%s: --merge-book merges Polyglot books, named *.bin (\"-o %s\")", MY_FILE_NAME, output);
  const i64 entries = MergePolyglotBooks(paths.data(), static_cast<i32>(paths.size()), output);
  if (entries == 0) std::fprintf(stderr, "Error (empty book): %s holds no move (the books merged hold none)\n", output);
  std::exit(entries == 0 ? GAMES_LEFT_OUT_STATUS : 0);
}

// The Polyglot book that -f names (the default book's name is no Polyglot book).
std::string PolyglotBookOption(const OptionEntry* table, const char* mode) {
  const std::string path = GetOptionValueByName(table, OPTION_COUNT, "-f");
  if (!IsPolyglotBookPath(path.c_str())) FatalErrorF("%s: %s reads Polyglot books, named *.bin (\"-f %s\")", MY_FILE_NAME, mode, path.c_str());
  RequireFile(path.c_str());
  return path;
}

void RunInfoBookMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 2, "--info-book", 1, "-f", 1);
  const std::string path = PolyglotBookOption(table, "--info-book");
  const PolyglotBookFacts facts = PolyglotBookFactsOf(path.c_str());
  std::printf("Lines for White: %lld\nLines for Black: %lld\n", static_cast<long long>(facts.lines[0]),
              static_cast<long long>(facts.lines[1]));
  std::printf("Positions of White to move on them: %lld\nPositions of Black to move on them: %lld\n",
              static_cast<long long>(facts.positions[0]), static_cast<long long>(facts.positions[1]));
  std::printf("Positions on no line: %lld\n", static_cast<long long>(facts.isolated));
  std::exit(0);
}

// The side is the value of --dump-book itself and must be exactly "white" or "black", in lower
// case.
void RunDumpBookMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 3, "--dump-book", 1, "-f", 1, "-o", 1);
  const std::string side = GetOptionValueByName(table, OPTION_COUNT, "--dump-book");
  if (side != "white" && side != "black") FatalErrorF("%s: invalid option value (\"--dump-book=%s\")", MY_FILE_NAME, side.c_str());
  const std::string path = PolyglotBookOption(table, "--dump-book");
  char listing[sizeof bf];
  CopyText(listing, sizeof listing, GetOptionValueByName(table, OPTION_COUNT, "-o"));
  RefuseOutputOverInput(path.c_str(), listing);
  std::FILE* file = OpenReplacement(listing, "w");
  if (file == nullptr) FatalErrorF("Error (cannot create file): %s", listing);
  std::fprintf(file, "The lines of %s for %s\n", path.c_str(), side == "white" ? "White" : "Black");
  WritePolyglotBookLines(path.c_str(), side == "white" ? WHITE : BLACK, file);
  // Errors from the many small writes are not checked one by one; the stream remembers them, and
  // it must be asked before FinishReplacement takes the file over.
  const bool failed = std::ferror(file) != 0;
  if (!FinishReplacement(file, failed)) FatalErrorF("Error (cannot write file): %s", listing);
  std::exit(0);
}

void RunShowBookMode(const OptionEntry* table) {
  EnsureOptionConfiguration(table, OPTION_COUNT, 3, "--show-book", 1, "-o", 1, "-f", 0);
  char book_path[sizeof bf];
  char listing[sizeof bf];
  // Both paths are copied out, as they come from the same buffer: without the copies the lookup of
  // -o would replace the book's path.
  CopyText(book_path, sizeof book_path,
           IsPresentOption(table, OPTION_COUNT, "-f") ? GetOptionValueByName(table, OPTION_COUNT, "-f") : DEFAULT_BOOK);
  CopyText(listing, sizeof listing, GetOptionValueByName(table, OPTION_COUNT, "-o"));
  RefuseOutputOverInput(book_path, listing);
  ShowBook(book_path, listing);
  std::exit(0);
}

// Carries the options over into engine_state. Absent options leave the values set by
// InitializeEngineState, except strength_elo, which is set here in any case.
void ApplyPlayOptions(const OptionEntry* table) {
  if (IsPresentOption(table, OPTION_COUNT, "--hash-size")) {
    const char* value = GetOptionValueByName(table, OPTION_COUNT, "--hash-size");
    const i64 megabytes = ReadLeadingNumber(value, MAX_HASH_SIZE + 1);
    // No table, a negative one, or one too large to count in 32 bits is refused here.
    if (!IsValidHashSize(megabytes)) {
      FatalErrorF("%s: invalid option value (\"--hash-size=%s\")", MY_FILE_NAME, value);
    }
    engine_state.hash_size = static_cast<i32>(megabytes);
  }
  if (IsPresentOption(table, OPTION_COUNT, "--threads")) {
    const char* value = GetOptionValueByName(table, OPTION_COUNT, "--threads");
    const i64 threads = ReadLeadingNumber(value, MAX_SEARCH_THREADS + 1);
    // Text without digits reads as 0 and is refused here together with negative numbers.
    if (threads < 1 || threads > MAX_SEARCH_THREADS) {
      FatalErrorF("%s: invalid option value (\"--threads=%s\")", MY_FILE_NAME, value);
    }
    engine_state.threads = static_cast<i32>(threads);
  }
  if (IsPresentOption(table, OPTION_COUNT, "--no-book")) {
    engine_state.use_book = 0;
    book_refused = true;
  }
  if (IsPresentOption(table, OPTION_COUNT, "--no-random")) engine_state.use_random = 0;
  if (IsPresentOption(table, OPTION_COUNT, "--no-resign")) engine_state.may_resign = 0;
  if (IsPresentOption(table, OPTION_COUNT, "--verbose")) engine_state.verbose = 1;
  if (IsPresentOption(table, OPTION_COUNT, "--book")) {
    SetBookFilePath(GetOptionValueByName(table, OPTION_COUNT, "--book"));
    book_named = true;
  }
  engine_state.strength_elo = STRENGTH_ELO_DEFAULT;
  if (IsPresentOption(table, OPTION_COUNT, "--elo")) {
    const char* value = GetOptionValueByName(table, OPTION_COUNT, "--elo");
    char* end = nullptr;
    const long long elo = std::strtoll(value, &end, 10);
    // The whole text has to be a number: end equal to value means no digits, and anything left at
    // end means trailing text, as in "1500x". A number too large for strtoll comes back as its
    // largest value and fails the range check.
    if (end == value || *end != '\0' || !IsValidStrengthElo(elo)) {
      FatalErrorF("%s: invalid option value (\"--elo=%s\")", MY_FILE_NAME, value);
    }
    engine_state.strength_elo = static_cast<i32>(elo);
    engine_state.limit_strength = 1;
  }
  if (IsPresentOption(table, OPTION_COUNT, "--search")) {
    const char* value = GetOptionValueByName(table, OPTION_COUNT, "--search");
    const i32 index = FindRootSearch(value);
    if (index < 0) FatalErrorF("%s: invalid option value (\"--search=%s\")", MY_FILE_NAME, value);
    engine_state.root_search = index;
  }
}

// A book that cannot be read is said on standard error and the engine plays without one; the
// absence of the default book is no news, unless asked for with --verbose.
void TellMissingBook(const char* path) {
  // Something does exist at the path, such as a folder, so the message says that it is no regular
  // file rather than that it is missing.
  if (IsPresentPath(path)) {
    std::fprintf(stderr, "Error (not a regular file): %s\n", path);
  } else if (book_named) {
    std::fprintf(stderr, "Error (file does not exist): %s\n", path);
  } else {
    // The extra 32 bytes hold the words around the path, which take 20 characters, and the
    // terminator, so a path as long as an option value is still shown whole.
    char message[sizeof bf + 32];
    std::snprintf(message, sizeof message, "Cannot find file \"%s\".", path);
    PrintVerbose(message);
  }
}

void StartPlayMode(const OptionEntry* table) {
  ApplyPlayOptions(table);
  // Must follow ApplyPlayOptions, which may have changed the hash size.
  EngineSearch().tables.Allocate(engine_state.hash_size);
  if (!engine_state.use_book) return;
  if (IsRegularFile(BookFilePath()) && FileExists(BookFilePath())) {
    InitializeBook(BookFilePath());
  } else {
    // Also keeps Finalize from calling FinalizeBook for a book that was not initialized.
    engine_state.use_book = 0;
    TellMissingBook(BookFilePath());
  }
}
}  // namespace

// Finalize is registered first, so a quit at any later point can run it. ParseParameters comes
// back just for play: version, help and the book modes exit inside it, and NewGame is not reached
// for them.
void Initialize(int argc, char** argv) {
  SetQuitFinisher(Finalize);
  MakeEngineSearch();
  UseXboardSearch();
  ParseParameters(argv, argc);
  // Play starts in the initial position, as if "new" had come: interfaces that never send
  // it play from there at once.
  NewGame();
}

// Starts the engine inside another program by building a command line and taking the normal path,
// so the hash size passes the same checks as --hash-size. The arguments may be local arrays
// because the program name and the option values are copied while they are read.
void InitializeInProcess(const char* program, i32 hash_megabytes) {
  char name[32], hash[32], no_book[] = "--no-book", no_random[] = "--no-random";
  std::snprintf(name, sizeof name, "%s", program);
  std::snprintf(hash, sizeof hash, "--hash-size=%d", hash_megabytes);
  char* argv[] = {name, hash, no_book, no_random, nullptr};
  Initialize(4, argv);
  // Set after Initialize, because that call runs InitializeEngineState and NewGame and these two
  // choices have to come last.
  engine_state.post_thinking = 0;
  engine_state.ponder = 0;
}

// Tells a book switched off by --no-book from one that was just not found, which use_book alone
// cannot do.
bool IsBookRefusedByOption() { return book_refused; }

void Finalize() {
  // A quit or the end of input may come while a search runs: its helpers end before the
  // tables they read are freed.
  StopHelpers();
  EndEngineSearch();
  // use_book is still set after start-up when the book file was found and initialized; --no-book
  // and a missing file both clear it.
  if (engine_state.use_book) FinalizeBook();
}

// Called before the options are read. InitializeEngineState in particular has to come before
// ApplyPlayOptions, whose values it could otherwise overwrite.
void InitializeEngineTables() {
  InitializeRandom();
  InitializeBits();
  InitializeBitBoard();
  InitializeEvaluate();
  InitializeZobristKeys();
  InitializeEngineState();
}

// Reads the whole command line first and then picks the mode, so the order of the arguments does
// not matter. The modes are tried in a fixed order, and the first one present checks the rest:
// "--help --version" runs the version mode, which reports that --help does not go with --version.
void ParseParameters(char** argv, int argc) {
  MakeEngineSearch();
  InitializeEngineTables();
  SetProgramName(argc > 0 ? argv[0] : nullptr);
  OptionEntry table[OPTION_COUNT];
  BuildOptionTable(table);
  ReadOptions(table, argv, argc);
  // The book and listing modes are commands run to their end: a signal stops them, with the old
  // output left in place, where play ignores the interrupt that interfaces send.
  for (const char* mode : {"--make-book", "--show-book", "--merge-book", "--info-book", "--dump-book"})
    if (IsPresentOption(table, OPTION_COUNT, mode)) StopOnSignals();
  if (IsPresentOption(table, OPTION_COUNT, "--version")) RunVersionMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--help")) RunHelpMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--make-book")) RunMakeBookMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--show-book")) RunShowBookMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--merge-book")) RunMergeBookMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--info-book")) RunInfoBookMode(table);
  if (IsPresentOption(table, OPTION_COUNT, "--dump-book")) RunDumpBookMode(table);
  StartPlayMode(table);
}

void PrintVersion() { std::printf("%s %s by the Olvenir developers\n", ENGINE_NAME, ENGINE_VERSION); }

// Matches an argument as typed, with or without "=value". The character after the name must end
// it: "--min-elo=2000" matches "--min-elo" and "--min-elos" does not. Reading that character stays
// inside the argument, because the name before it has matched in full.
i32 GetOptionIndex(const OptionEntry* table, i32 count, const char* argument) {
  for (i32 i = 0; i < count; ++i) {
    const size_t length = std::strlen(table[i].name);
    if (std::strncmp(table[i].name, argument, length) == 0 && (argument[length] == '=' || argument[length] == '\0')) {
      return i;
    }
  }
  return -1;
}

bool IsKnownOption(const OptionEntry* table, i32 count, const char* argument) {
  return GetOptionIndex(table, count, argument) != -1;
}

bool IsPresentOption(const OptionEntry* table, i32 count, const char* name) {
  const i32 index = FindOption(table, count, name);
  return index >= 0 && table[index].present;
}

// Storing a value also marks the option present, even when the value is empty. A name that is not
// in the table is ignored.
void SetOptionValueByName(OptionEntry* table, i32 count, const char* name, const char* value) {
  const i32 index = FindOption(table, count, name);
  if (index < 0) return;
  CopyText(table[index].value, sizeof table[index].value, value);
  table[index].present = 1;
}

// The result points into the shared buffer and lasts until the next call, so two values needed at
// once must be copied. An option that was not given yields an empty text, the same as one given
// empty; IsPresentOption tells them apart.
const char* GetOptionValueByName(const OptionEntry* table, i32 count, const char* name) {
  const i32 index = FindOption(table, count, name);
  CopyText(bf, sizeof bf, index < 0 ? "" : table[index].value);
  return bf;
}

// The message names what is wrong: the options the mode needs and lacks, or else the first
// option that does not belong to it. The mode's own option comes first in the list.
void EnsureOptionConfiguration(const OptionEntry* table, i32 count, i32 pairs, ...) {
  // One mark for each entry of the table, set when the option appears in the list. The index is
  // held below OPTION_COUNT both here and in the last loop, whatever count is passed.
  bool allowed[OPTION_COUNT] = {};
  const char* mode = "";
  char missing[CONFIGURATION_DETAIL_SIZE] = "";
  va_list args;
  va_start(args, pairs);
  for (i32 p = 0; p < pairs; ++p) {
    // The list is pairs of a name and an int, 1 for required and 0 for optional. Its length cannot
    // be checked, so pairs must equal the number of names passed; a larger number would read
    // arguments that are not there.
    const char* name = va_arg(args, const char*);
    const bool required = va_arg(args, int) != 0;
    if (p == 0) mode = name;
    const i32 index = FindOption(table, count, name);
    if (index >= 0 && index < OPTION_COUNT) allowed[index] = true;
    if (required && (index < 0 || !table[index].present)) AppendListItem(missing, sizeof missing, name);
  }
  va_end(args);
  // Lacking options are reported before foreign ones, and all in one message: "--make-book" alone
  // gives "--make-book needs --format and -f".
  if (missing[0] != '\0') FatalErrorF("%s: invalid option configuration (%s needs %s)", MY_FILE_NAME, mode, missing);
  for (i32 i = 0; i < count && i < OPTION_COUNT; ++i) {
    if (table[i].present && !allowed[i]) {
      FatalErrorF("%s: invalid option configuration (%s does not go with %s)", MY_FILE_NAME, table[i].name, mode);
    }
  }
}
