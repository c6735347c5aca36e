#include "engine/protocol.h"
#include "records/enforce.h"

void NextBuffer(char* buffer, i32 size) { NotBuilt(__func__); }
bool NextCommand(char* buffer, i32 size, u32* stamp, bool wait) { NotBuilt(__func__); }
void ReceiveCommand(char* buffer, i32 size) { NotBuilt(__func__); }
void SendCommand(const char* text) { NotBuilt(__func__); }
void QuitEngine() { NotBuilt(__func__); }
