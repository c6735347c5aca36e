#include "engine/engine.h"

#include "board/position.h"
#include "book/book.h"
#include "records/portable.h"
#include "search/evaluate.h"
#include "search/hash.h"

// Each step may rely on the ones before it: the book help is written while the board is
// still the old one, and the history's entry 0 is taken from the freshly reset records.
void NewGame() {
  NewPgnGameInfo();
  NewEngineState();
  NewGameState();
  // The book help text is written against the board, so the starting position must stand
  // before it is made: on the empty board of the first game, SAN would look for kings that
  // are not there, and later it would describe the last game's final position.
  NewRepresentation();
  NewBookState();
  NewStateHistory();
  NewHashTable();
  NewEvaluation();
}
