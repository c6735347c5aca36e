// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The verbose lines, and the developers' dumps of pieces, positions, sets and moves.
#include "records/dump.h"

#include <cstdio>

#include "board/position.h"
#include "game/game.h"

namespace {

const char* ColorName(u8 piece) { return PIECE_COLORS[(piece & BLACK_BIT) != 0 ? BLACK : WHITE]; }

// "Piece at E2 is a WHITE PAWN (MF=0)", the part a piece line and a move line share.
void PrintPieceAt(i32 square, u8 piece) {
  // File and rank count from zero: E2 is file 4 and rank 1, printed as 'A' + 4 and 1 + 1.
  std::fprintf(stderr, "Piece at %c%d is a %s %s (MF=%d)", 'A' + FileOf(square), RankOf(square) + 1, ColorName(piece),
               PIECE_NAMES[TypeOf(piece)], (piece & MOVED_FLAG) != 0 ? 1 : 0);
}

}  // namespace

void PrintVerbose(const char* message) {
  if (engine_state.verbose) std::printf("verbose: %s\n", message);
}

void DumpMessage(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void DumpPiece(i32 square, u8 piece) {
  PrintPieceAt(square, piece);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void DumpPosition() {
  std::fputs("DumpPosition(): BEGIN\n", stderr);
  for (i32 square = 0; square < 64; ++square) {
    if (game_position.board[square] != EMPTY) DumpPiece(square, game_position.board[square]);
  }
  std::fputs("DumpPosition(): END\n", stderr);
  std::fflush(stderr);
}

void DumpU64(u64 value) {
  char digits[65];
  // The highest bit comes first, so the value 5 prints as 61 zeros and then 101.
  for (i32 bit = 63; bit >= 0; --bit) digits[63 - bit] = ((value >> bit) & 1) != 0 ? '1' : '0';
  digits[64] = '\0';
  std::fprintf(stderr, "%s\n", digits);
  std::fflush(stderr);
}

void DumpZobristKey(u64 key) { DumpU64(key); }

void DumpBitBoard(u64 set) {
  // Rank 8 is the top line. E2 is bit 1 * 8 + 4 = 12, the fifth mark on the seventh line.
  for (i32 rank = 7; rank >= 0; --rank) {
    for (i32 file = 0; file < 8; ++file) std::fputs(((set >> (rank * 8 + file)) & 1) != 0 ? "X " : "- ", stderr);
    std::fputc('\n', stderr);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void DumpMove(const Move* move) {
  // A fake move (from -1) has no piece on the board to describe.
  const bool on_board = move->from >= 0 && move->from < 64;
  // The piece named is the one now on the from square; move->piece serves only the promotion test
  // below.
  PrintPieceAt(move->from, on_board ? game_position.board[move->from] : EMPTY);
  std::fprintf(stderr, " which moves to %c%d", 'A' + FileOf(move->to), RankOf(move->to) + 1);
  // Only a change of type counts as a promotion; a new_piece that differs just in its moved flag
  // adds no text.
  if (TypeOf(move->new_piece) != TypeOf(move->piece)) {
    std::fprintf(stderr, " (and promotes to %s)", PIECE_NAMES[TypeOf(move->new_piece)]);
  }
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void DumpMoveList(const Move* moves, i32 n) {
  std::fprintf(stderr, "DumpMoveList(): BEGIN\n%d\n", n);
  for (i32 i = 0; i < n; ++i) DumpMove(&moves[i]);
  std::fputs("DumpMoveList(): END\n", stderr);
  std::fflush(stderr);
}
