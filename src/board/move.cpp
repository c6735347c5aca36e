#include "board/move.h"
#include "records/enforce.h"

bool IsEnPassantEnablingMove(const Move* m) { NotBuilt(__func__); }
bool IsLegalMove(const Move* m) { NotBuilt(__func__); }
