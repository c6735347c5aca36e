#include "records/dump.h"
#include <cstdio>

#include "engine/engine.h"
#include "records/enforce.h"

void PrintVerbose(const char* message) {
  if (engine_state.verbose) std::printf("verbose: %s\n", message);
}
void DumpMessage(const char* text) { NotBuilt(__func__); }
void DumpPiece(i32 square, u8 piece) { NotBuilt(__func__); }
void DumpPosition() { NotBuilt(__func__); }
void DumpU64(u64 value) { NotBuilt(__func__); }
void DumpZobristKey(u64 key) { NotBuilt(__func__); }
void DumpBitBoard(u64 set) { NotBuilt(__func__); }
void DumpMove(const Move* move) { NotBuilt(__func__); }
void DumpMoveList(const Move* moves, i32 n) { NotBuilt(__func__); }
