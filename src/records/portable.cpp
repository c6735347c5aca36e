/*
 * Supplies bodies for the tag, move-list and game-file functions that do no work of their own:
 * each passes its own name to NotBuilt and leaves its arguments unread. The only state is the game
 * record, which nothing here fills.
 */
#include "records/portable.h"
#include "records/enforce.h"

// Static storage starts it zeroed, so tag_count is 0.
PgnGameInfo pgn_game_info;
// Bodies with a result type have no return statement, so they depend on NotBuilt not coming back.
const char* PgnDate() { NotBuilt(__func__); }
const char* PgnTime() { NotBuilt(__func__); }
const char* SetPgnTagValueByName(PgnGameInfo* info, const char* name, const char* value) { NotBuilt(__func__); }
const char* GetPgnTagValueByName(const PgnGameInfo* info, const char* name) { NotBuilt(__func__); }
void DefaultPgnTagValues(PgnGameInfo* info) { NotBuilt(__func__); }
void SwapPgnTagValuesByNames(PgnGameInfo* info, const char* a, const char* b) { NotBuilt(__func__); }
void CorrectPgnTagValues(PgnGameInfo* info) { NotBuilt(__func__); }
bool ReadNextPgnTag(std::FILE* file, char* buffer) { NotBuilt(__func__); }
bool ReadNextPgnMove(std::FILE* file, char* buffer, i32 size) { NotBuilt(__func__); }
void WriteNextPgnTag(std::FILE* file, const char* name, const char* value) { NotBuilt(__func__); }
void WriteNextPgnToken(std::FILE* file, i32 width, const char* token) { NotBuilt(__func__); }
const char* WrittenMoveNumber(i32 ply) { NotBuilt(__func__); }
void WritePgnMoveList(std::FILE* file, const Move* moves, i32 n, bool numbered, i32 first_ply, i32 width, const char* closing) { NotBuilt(__func__); }
void WritePgnGame(PgnGameInfo* info, const Move* moves, i32 n) { NotBuilt(__func__); }
