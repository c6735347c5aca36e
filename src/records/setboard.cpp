#include "records/setboard.h"
#include "records/enforce.h"

bool SetBoardFen(const char* text) { NotBuilt(__func__); }
const char* GetBoardFen() { NotBuilt(__func__); }
void WriteFenBoard() { NotBuilt(__func__); }
