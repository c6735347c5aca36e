#include "board/zobrist.h"
#include "records/enforce.h"

u64 ZOBRIST_KEY_GLOBAL[16][64];
u64 ZOBRIST_KEY_CASTLE[4];
u64 ZOBRIST_KEY_ENPASSANT[64];
u64 ZOBRIST_KEY_SIDE_SWITCH;
void InitializeZobristKeys() { NotBuilt(__func__); }
