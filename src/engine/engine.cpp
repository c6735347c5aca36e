#include "engine/engine.h"
#include "records/enforce.h"

EngineState engine_state;
GameState game_state;
StateHistory state_history;
void InitializeEngineState() { NotBuilt(__func__); }
void NewGame() { NotBuilt(__func__); }
void NewPgnGameInfo() { NotBuilt(__func__); }
void NewEngineState() { NotBuilt(__func__); }
void NewGameState() { NotBuilt(__func__); }
void NewBookState() { NotBuilt(__func__); }
void NewStateHistory() { NotBuilt(__func__); }
bool SaveIntoStateHistory(StateHistory* history, const Move* move, const GameState* game, const BookState* book) { NotBuilt(__func__); }
void LoadFromStateHistory(StateHistory* history, GameState* game, BookState* book) { NotBuilt(__func__); }
void MakeForceMove(const Move* move) { NotBuilt(__func__); }
void UndoMove() { NotBuilt(__func__); }
