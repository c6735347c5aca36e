#include "engine/protocol.h"
#include "records/enforce.h"

Feature FEATURES[FEATURE_COUNT];
void ParseCommand(const char* line) { NotBuilt(__func__); }
void ReceiveFeature(const char* line) { NotBuilt(__func__); }
