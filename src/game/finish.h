// The rules that end a game (mate, stalemate, repetition, fifty moves, insufficient
// material, resignation), the mate-score predicates, and the announcement of a result.
// Keeps no state of its own.
#pragma once
#include "board/move.h"

bool IsCheck();
bool IsMate(const Move* last_move);
bool IsStalemate(const Move* last_move);
bool IsNfoldRepetition(i32 n);
bool IsThreefoldRepetition();
bool IsFiftyMoveRule();
bool IsInsufficientMaterial();
inline bool IsMateEval(i32 score) { return score > MATE_BOUND || score < -MATE_BOUND; }
inline bool IsPositiveMateEval(i32 score) { return score > MATE_BOUND; }
inline bool IsNegativeMateEval(i32 score) { return score < -MATE_BOUND; }
bool IsEndOfGame(const Move* last_move);
bool ShouldResign();
void CheckEndOfGame(const Move* move);
