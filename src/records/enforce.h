// File existence tests and the fatal-error exit (one line on standard error, status 1), and
// the loud failure of a piece of the engine that has not been built yet.
#pragma once

bool FileExists(const char* path);
void RequireFile(const char* path);
[[noreturn]] void FatalError(const char* message);
// A harness that must outlive a refusal (a fuzzer) takes over the fatal exit: the handler gets
// the message instead of standard error and must not return (it jumps back to its caller).
// Null restores the exit.
using FatalErrorHandler = void (*)(const char* message);
void SetFatalErrorHandler(FatalErrorHandler handler);
[[noreturn]] void NotBuilt(const char* what);
