#include "search/evaluate.h"
#include "records/enforce.h"

i32 PIECE_SQUARE_EVAL[16][64];
i32 KING_PIECE_SQUARE_EVAL[6][64];
i32 Evaluate() { NotBuilt(__func__); }
void InitializeEvaluate() { NotBuilt(__func__); }
void ReverseBoard(const i32* source, i32* destination) { NotBuilt(__func__); }
void NewEvaluation() { NotBuilt(__func__); }
