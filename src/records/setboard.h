// Setting the position from FEN (refusing any text that would corrupt the position) and
// writing the position as FEN, with the final-position log "GameLog.fen".
#pragma once

bool SetBoardFen(const char* text);
// The board with no piece at all (an interface clearing its board): a position with no moves,
// as before the first new game. False for any other text.
bool SetEmptyBoardFen(const char* text);
const char* GetBoardFen();
void WriteFenBoard();
