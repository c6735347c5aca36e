// Setting the position from FEN (refusing any text that would corrupt the position) and
// writing the position as FEN, with the final-position log "GameLog.fen".
#pragma once

inline constexpr char STANDARD_START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool SetBoardFen(const char* text);
// The letters of the castling field of the last FEN read that gave no right (no such right,
// or its king or rook not on its start square); empty when every letter counted.
const char* DroppedCastlingRights();
// The board with no piece at all (an interface clearing its board): a position with no moves,
// as before the first new game. False for any other text.
bool SetEmptyBoardFen(const char* text);
// X-FEN in Chess960 games (which is plain FEN for the standard game).
const char* GetBoardFen();
// Shredder-FEN in Chess960 games: the castling rooks always named by their files.
const char* GetBoardShredderFen();
void WriteFenBoard();
