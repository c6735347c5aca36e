// The line channel to the interface (a held line that can be looked at without being taken,
// with sequence numbers) and the protocol's command interpreter and feature negotiation.
#pragma once
#include "board/types.h"

struct Feature {
  char name[32];
  char value[32];
  u8 accepted;
};

inline constexpr i32 FEATURE_COUNT = 16;
extern Feature FEATURES[FEATURE_COUNT];

// @file channel.cpp
inline constexpr i32 HELD_LINE_SIZE = 4096;
inline constexpr i32 MAIN_LINE_SIZE = 8192;
inline constexpr i32 SEARCH_LINE_SIZE = 512;
// Reads one line (at most size - 1 characters kept, the rest up to its line feed dropped).
// End of input ends the process as "quit" would.
void NextBuffer(char* buffer, i32 size);
bool NextCommand(char* buffer, i32 size, u32* stamp, bool wait);
void ReceiveCommand(char* buffer, i32 size);
void SendCommand(const char* text);
// The clean shutdown shared by "quit" and end of input.
[[noreturn]] void QuitEngine();
// A harness that runs the command loop in-process (a fuzzer) takes over that shutdown: the
// handler runs instead of it and must not return. Null restores the shutdown.
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);

// @file protocol.cpp
void ParseCommand(const char* line);
void ReceiveFeature(const char* line);
// Answers "Error (kind): text" and appends the same line to the error log.
void ReportError(const char* kind, const char* text);
