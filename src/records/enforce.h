// File existence tests and the fatal-error exit (one line on standard error, status 1), and
// the loud failure of a piece of the engine that has not been built yet.
#pragma once

bool FileExists(const char* path);
void RequireFile(const char* path);
[[noreturn]] void FatalError(const char* message);
[[noreturn]] void NotBuilt(const char* what);
