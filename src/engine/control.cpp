#include "engine/engine.h"
#include "records/enforce.h"

void MakeEngineMove() { NotBuilt(__func__); }
bool MakeUserMove(const char* line) { NotBuilt(__func__); }
void PonderMove() { NotBuilt(__func__); }
void AnalyzePosition() { NotBuilt(__func__); }
