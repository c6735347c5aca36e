/*
 * Each function here does nothing but pass its own name to NotBuilt; those with a result have no
 * return statement, so NotBuilt must never come back to them.
 */
#include "engine/command.h"
#include "records/enforce.h"

// Starts zeroed, and holds at most 31 characters and the terminator.
char MY_FILE_NAME[32];
void Initialize(int argc, char** argv) { NotBuilt(__func__); }
// QuitEngine calls this after the quit handler and before std::exit.
void Finalize() { NotBuilt(__func__); }
void ParseParameters(char** argv, int argc) { NotBuilt(__func__); }
void PrintVersion() { NotBuilt(__func__); }
i32 GetOptionIndex(const OptionEntry* table, i32 count, const char* argument) { NotBuilt(__func__); }
bool IsKnownOption(const OptionEntry* table, i32 count, const char* argument) { NotBuilt(__func__); }
bool IsPresentOption(const OptionEntry* table, i32 count, const char* name) { NotBuilt(__func__); }
void SetOptionValueByName(OptionEntry* table, i32 count, const char* name, const char* value) { NotBuilt(__func__); }
const char* GetOptionValueByName(const OptionEntry* table, i32 count, const char* name) { NotBuilt(__func__); }
void EnsureOptionConfiguration(const OptionEntry* table, i32 count, i32 pairs, ...) { NotBuilt(__func__); }
