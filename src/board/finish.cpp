/*
 * Passes each call on to NotBuilt with the called function's own name; neither the arguments nor a
 * position is read, so no verdict on the game is worked out here.
 */
#include "board/finish.h"
#include "records/enforce.h"

bool IsCheck() { NotBuilt(__func__); }
bool IsMate(const Move* last_move) { NotBuilt(__func__); }
bool IsStalemate(const Move* last_move) { NotBuilt(__func__); }
bool IsNfoldRepetition(i32 n) { NotBuilt(__func__); }
bool IsThreefoldRepetition() { NotBuilt(__func__); }
bool IsFiftyMoveRule() { NotBuilt(__func__); }
bool IsInsufficientMaterial() { NotBuilt(__func__); }
bool IsEndOfGame(const Move* last_move) { NotBuilt(__func__); }
bool ShouldResign() { NotBuilt(__func__); }
void CheckEndOfGame(const Move* move) { NotBuilt(__func__); }
