// The game summary log "GameLog" and the protocol error log "ErrorLog"; each line opens with
// the version and is written, flushed and closed within one call.
#pragma once
#include "records/portable.h"

void BlogGame(const PgnGameInfo* info);
void BlogError(const char* message);
