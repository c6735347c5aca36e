// Setting the position from FEN (refusing any text that would corrupt the position) and
// writing the position as FEN, with the final-position log "GameLog.fen".
#pragma once

bool SetBoardFen(const char* text);
const char* GetBoardFen();
void WriteFenBoard();
