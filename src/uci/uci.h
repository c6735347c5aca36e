// The Universal Chess Interface front end, chosen when the interface's first line is "uci":
// its command loop, its options, the position it is given (with the moves as the game's
// history), and its searches with their info and bestmove lines. Owns whether a position is
// set, the last accepted position command, the option values and the state of the running go.
#pragma once

// Answers the "uci" line already read, then runs the protocol until "quit" or end of input.
[[noreturn]] void RunUci();
