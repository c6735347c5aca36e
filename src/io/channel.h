// The line channel to the interface, below everything that reads or answers a command: a
// line can be looked at without being taken (it is held, with its sequence number, until
// somebody takes it), and each answer leaves as one whole line.
#pragma once
#include "board/types.h"

inline constexpr i32 HELD_LINE_SIZE = 4096;
inline constexpr i32 MAIN_LINE_SIZE = 8192;
inline constexpr i32 SEARCH_LINE_SIZE = 512;
// Reads one line (at most size - 1 characters kept, the rest up to its line feed dropped).
// End of input ends the process as "quit" would.
void NextBuffer(char* buffer, i32 size);
bool NextCommand(char* buffer, i32 size, u32* stamp, bool wait);
void ReceiveCommand(char* buffer, i32 size);
void SendCommand(const char* text);
// The clean shutdown shared by "quit" and end of input: the finisher given at start-up
// (which frees the tables and the book), then exit status 0.
[[noreturn]] void QuitEngine();
void SetQuitFinisher(void (*finisher)());
// A harness that runs the command loop in-process (a fuzzer) takes over that shutdown: the
// handler runs instead of it and must not return. Null restores the shutdown.
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);
