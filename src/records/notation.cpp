// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Moves read and written: coordinates and SAN, with check and mate marks.
#include "records/notation.h"

#include <cstring>

#include "board/bits.h"
#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "game/finish.h"
#include "game/game.h"

namespace {

constexpr i32 TEXT_SIZE = 32;
char coordinate_text[TEXT_SIZE];
char san_text[TEXT_SIZE];

constexpr i32 NO_SQUARE = -1;
bool king_takes_rook = false;
constexpr i32 NOT_GIVEN = -1;

bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOnBoard(i32 file, i32 rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
i32 SquareOf(i32 file, i32 rank) { return file + 8 * rank; }
bool IsSquare(i32 square) { return square >= 0 && square < 64; }

const Move* GameLastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// What a text names before it is matched against the generated moves. The notation also
// fixes what kind of move it may be: a pawn text must move a pawn, "O-O" must castle.
struct MoveText {
  i32 from = NO_SQUARE;
  i32 to = NO_SQUARE;
  i32 promotion = 0;  // piece type, 0 when none is named
  i32 piece = 0;      // piece type the move must have, 0 when the notation leaves it open
  bool castle = false;
  bool matched = false;  // the move is found already
};

bool ReadCoordinateMove(const char* text, MoveText* m) {
  const i32 from_file = FileByChar(text[0]), from_rank = RankByChar(text[1]);
  const i32 to_file = FileByChar(text[2]), to_rank = RankByChar(text[3]);
  if (!IsOnBoard(from_file, from_rank) || !IsOnBoard(to_file, to_rank)) return false;
  m->from = SquareOf(from_file, from_rank);
  m->to = SquareOf(to_file, to_rank);
  if (std::strlen(text) == 5) m->promotion = PieceByChar(text[4]);
  return true;
}

Move GeneratedMove(i32 from, i32 to, u8 piece, u8 captured, u8 new_piece) {
  return Move{from, to, piece, captured, new_piece, 0, 0, {0, 0, 0}, 0, 0, 0, 0};
}

// A pawn's move as the generator makes it: on the last rank the promotions, queen first.
i32 PawnMoves(i32 from, i32 to, u8 piece, u8 captured, Move* list) {
  if (RankOf(to) != 0 && RankOf(to) != 7) {
    list[0] = GeneratedMove(from, to, piece, captured, piece | MOVED_FLAG);
    return 1;
  }
  constexpr u8 PROMOTIONS[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
  for (i32 i = 0; i < 4; ++i) {
    list[i] = GeneratedMove(from, to, piece, captured, static_cast<u8>((piece & COLOR_MASK) | MOVED_FLAG | PROMOTIONS[i]));
  }
  return 4;
}

// The quiet moves of the side's pawn on from, as the generator makes them and in its order:
// the single step (on the last rank the promotions, queen first), then the double step.
i32 QuietPawnMovesFrom(const Position& pos, i32 from, Move* list) {
  if (!(pos.pieces_by_type[pos.side_to_move][PAWN] & BIT_RANK[from])) return 0;
  const i32 step = pos.side_to_move == WHITE ? 8 : -8;
  const i32 to = from + step;
  if (!IsSquare(to) || pos.board[to] != EMPTY) return 0;  // a blocked single step forbids the double step too
  const u8 piece = pos.board[from];
  i32 count = PawnMoves(from, to, piece, EMPTY, list);
  if (count == 1 && !(piece & MOVED_FLAG) && pos.board[to + step] == EMPTY) {
    list[count++] = GeneratedMove(from, to + step, piece, EMPTY, piece | MOVED_FLAG);
  }
  return count;
}

// The quiet moves of a knight, bishop, rook or queen to the target, made as the generator makes
// them and in its order: one move per piece, the pieces by ascending square. Attacks are
// symmetric, so the pieces that reach the target are those the target's attack set holds.
// Most moves of a game are such moves; generating all quiet moves for each would cost far more.
i32 QuietPieceMovesTo(const Position& pos, i32 piece, i32 to, Move* list) {
  const u64 occupied = pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK];
  if (occupied & BIT_RANK[to]) return 0;
  u64 reach = 0;
  if (piece == KNIGHT) reach = ATTACKS_KNIGHT[to];
  if (piece == BISHOP || piece == QUEEN) reach |= BishopAttacks(pos, to);
  if (piece == ROOK || piece == QUEEN) reach |= RookAttacks(pos, to);
  i32 count = 0;
  for (u64 from = reach & pos.pieces_by_type[pos.side_to_move][piece]; from; from &= from - 1) {
    const i32 square = FirstBitNumber(from);
    const u8 moving = pos.board[square];
    list[count++] = GeneratedMove(square, to, moving, EMPTY, moving | MOVED_FLAG);
  }
  return count;
}

// While the side to move can take a king, the generator lists no other capture.
bool CanTakeKing(const Position& pos) {
  for (u64 kings = pos.pieces_by_type[pos.side_to_move ^ 1][KING]; kings; kings &= kings - 1) {
    if (IsSquareAttackedBy(pos, FirstBitNumber(kings), pos.side_to_move)) return true;
  }
  return false;
}

// The captures of a piece type on the target, made as the generator makes them and in its
// order: the pieces by ascending square, a pawn's promotions queen first, one king at most.
// False where only the generator knows the answer: en passant (an empty target) and a
// position in which a king can be taken.
bool CapturesOn(const Position& pos, i32 piece, i32 to, Move* list, i32* count) {
  *count = 0;
  const i32 side = pos.side_to_move, opp = side ^ 1;
  if (!(pos.pieces_all_rank[opp] & BIT_RANK[to])) return (pos.pieces_all_rank[side] & BIT_RANK[to]) != 0;
  if (CanTakeKing(pos)) return false;
  const u64* own = pos.pieces_by_type[side];
  u64 from = 0;
  if (piece == PAWN) from = ATTACKS_PAWN[opp][to] & own[PAWN];
  if (piece == KNIGHT) from = ATTACKS_KNIGHT[to] & own[KNIGHT];
  if (piece == BISHOP || piece == QUEEN) from |= BishopAttacks(pos, to) & own[piece];
  if (piece == ROOK || piece == QUEEN) from |= RookAttacks(pos, to) & own[piece];
  if (piece == KING) {
    const u64 kings = ATTACKS_KING[to] & own[KING];
    from = kings & (0 - kings);
  }
  const u8 victim = pos.board[to];
  for (; from; from &= from - 1) {
    const i32 square = FirstBitNumber(from);
    const u8 moving = pos.board[square];
    if (piece == PAWN) {
      *count += PawnMoves(square, to, moving, victim, list + *count);
    } else {
      list[(*count)++] = GeneratedMove(square, to, moving, victim, moving | MOVED_FLAG);
    }
  }
  return true;
}

// The first generated move of the piece to the target that fits the given part of the origin
// and is legal; the first such move wins, so an ambiguous text is not refused.
bool FindPieceCandidate(Position& pos, const Move* last_move, i32 piece, i32 to, bool capture, i32 origin_file,
                        i32 origin_rank, Move* found) {
  Move list[MAX_MOVES];
  i32 count = 0;
  if (capture) {
    if (!CapturesOn(pos, piece, to, list, &count)) GenerateCaptures(pos, list, &count, last_move);
  } else if (piece == KNIGHT || piece == BISHOP || piece == ROOK || piece == QUEEN) {
    count = QuietPieceMovesTo(pos, piece, to, list);
  } else {
    GenerateNonCaptures(pos, list, &count);
  }
  for (i32 i = 0; i < count; i++) {
    const Move* c = &list[i];
    if (TypeOf(c->piece) != piece || c->to != to || (chess960 && c->castle)) continue;
    if (origin_file != NOT_GIVEN && FileOf(c->from) != origin_file) continue;
    if (origin_rank != NOT_GIVEN && RankOf(c->from) != origin_rank) continue;
    if (!IsLegalMove(pos, c)) continue;
    *found = *c;
    return true;
  }
  return false;
}

// A candidate found here is already the move: it is the very record that matching its squares
// against all generated moves would find, since a piece's move between two squares is
// generated once and no capture shares both squares with a quiet move.
bool ReadPieceMove(Position& pos, const Move* last_move, const char* text, MoveText* m, Move* move) {
  const i32 length = static_cast<i32>(std::strlen(text));
  m->piece = PieceByChar(text[0]);
  if (m->piece == EMPTY) return false;
  // Whatever follows the target square ("+", "#", "!?") is skipped by finding the last digit.
  i32 at = length - 1;
  while (at > 0 && !IsDigit(text[at])) at--;
  if (at < 2) return false;  // no digit, or no file letter between piece letter and digit
  const i32 to_file = FileByChar(text[at - 1]), to_rank = RankByChar(text[at]);
  if (!IsOnBoard(to_file, to_rank)) return false;
  m->to = SquareOf(to_file, to_rank);
  at -= 2;
  bool capture = false;
  if (at > 0 && text[at] == 'x') {
    capture = true;
    at--;
  }
  i32 origin_file = NOT_GIVEN, origin_rank = NOT_GIVEN;
  if (at > 0 && IsDigit(text[at])) {
    origin_rank = RankByChar(text[at]);
    at--;
  }
  if (at > 0 && IsLowerLetter(text[at])) origin_file = FileByChar(text[at]);
  if (origin_file != NOT_GIVEN && origin_rank != NOT_GIVEN) {
    if (!IsOnBoard(origin_file, origin_rank)) return false;
    m->from = SquareOf(origin_file, origin_rank);
    return true;
  }
  m->matched = FindPieceCandidate(pos, last_move, m->piece, m->to, capture, origin_file, origin_rank, move);
  return m->matched;
}

bool ReadPawnMove(const Position& pos, const char* text, MoveText* m) {
  const i32 length = static_cast<i32>(std::strlen(text));
  const i32 back = pos.side_to_move == WHITE ? -1 : 1;
  m->piece = PAWN;
  if (IsDigit(text[1])) {
    const i32 file = FileByChar(text[0]), rank = RankByChar(text[1]);
    if (!IsOnBoard(file, rank) || !IsOnBoard(file, rank + back)) return false;
    m->to = SquareOf(file, rank);
    m->from = SquareOf(file, rank + back);
    // An empty square behind the target means a double step; off the board nothing matches.
    if (pos.board[m->from] == EMPTY) m->from = SquareOf(file, rank + 2 * back);
    if (length >= 4 && text[2] == '=' && IsUpperLetter(text[3])) m->promotion = PieceByChar(text[3]);
    return true;
  }
  if (text[1] == 'x' && length >= 4) {
    const i32 file = FileByChar(text[2]), rank = RankByChar(text[3]);
    const i32 origin_file = FileByChar(text[0]);
    if (!IsOnBoard(file, rank) || !IsOnBoard(origin_file, rank + back)) return false;
    m->to = SquareOf(file, rank);
    m->from = SquareOf(origin_file, rank + back);
    if (length >= 6 && text[4] == '=' && IsUpperLetter(text[5])) m->promotion = PieceByChar(text[5]);
    return true;
  }
  return false;
}

void ReadCastling(const Position& pos, const char* text, MoveText* m) {
  const i32 rank = pos.side_to_move == WHITE ? 0 : 7;
  const bool long_castle = std::strlen(text) >= 4 && text[3] == '-';
  m->from = chess960 ? castling.king[pos.side_to_move] : SquareOf(4, rank);
  m->to = SquareOf(long_castle ? 2 : 6, rank);
  m->castle = true;
}

// In Chess960 the king may castle to a square it could also step to, so there a castling
// is written as such (O-O, or the king taking its own rook), never as the king's move alone.
bool IsMatch(const Move* c, const MoveText* m) {
  if (c->from != m->from || c->to != m->to) return false;
  if (m->promotion != 0 && TypeOf(c->new_piece) != m->promotion) return false;
  if (m->piece != 0 && TypeOf(c->piece) != m->piece) return false;
  if (chess960 && c->castle && !m->castle) return false;
  return !m->castle || c->castle;
}

// "e1h1": the king of a Chess960 game taking its own castling rook.
bool IsKingTakingOwnRook(const Position& pos, const MoveText* m) {
  const u8 colour = pos.side_to_move == WHITE ? WHITE_BIT : BLACK_BIT;
  const u8* board = pos.board;
  return chess960 && !m->castle && board[m->from] == (colour | KING) && board[m->to] == (colour | ROOK);
}

bool FindCastling(Position& pos, const MoveText* m, bool by_rook, Move* move) {
  Move list[MAX_MOVES];
  i32 count = 0;
  GenerateNonCaptures(pos, list, &count);
  for (i32 i = 0; i < count; i++) {
    const Move* c = &list[i];
    if (!c->castle || c->from != m->from || (by_rook ? c->rook_from : c->to) != m->to) continue;
    if (!IsLegalMove(pos, c)) return false;
    *move = *c;
    return true;
  }
  return false;
}

// Only the list that can hold a move between the squares is generated: a move to an occupied
// square, or a pawn's move off its file (en passant), can only be a capture, and every other
// only a quiet move. Captures come first in the full list and share no pair of squares with a
// quiet move, so the first match is the one the full list gives.
// Promotions come out queen first, so a promotion named without a letter is a queen.
bool FindMatchingMove(Position& pos, const Move* last_move, const MoveText* m, Move* move) {
  if (!IsSquare(m->from) || !IsSquare(m->to)) return false;  // a double step from off the board
  if (m->castle || IsKingTakingOwnRook(pos, m)) return FindCastling(pos, m, !m->castle, move);
  const bool capture =
      pos.board[m->to] != EMPTY || (TypeOf(pos.board[m->from]) == PAWN && FileOf(m->from) != FileOf(m->to));
  Move list[MAX_MOVES];
  i32 count = 0;
  if (capture) {
    if (!CapturesOn(pos, TypeOf(pos.board[m->from]), m->to, list, &count)) GenerateCaptures(pos, list, &count, last_move);
  } else if (TypeOf(pos.board[m->from]) == PAWN) {
    count = QuietPawnMovesFrom(pos, m->from, list);
  } else {
    GenerateNonCaptures(pos, list, &count);
  }
  for (i32 i = 0; i < count; i++) {
    if (!IsMatch(&list[i], m)) continue;
    // A move that leaves the own king capturable is never accepted, however it is written.
    if (!IsLegalMove(pos, &list[i])) return false;
    *move = list[i];
    return true;
  }
  return false;
}

bool IsPromotion(const Move* move) { return TypeOf(move->new_piece) != TypeOf(move->piece); }

const char* WrittenCastling(const Move* move) {
  return std::strcpy(coordinate_text, FileOf(move->to) == 2 ? "O-O-O" : "O-O");
}

const char* WrittenCoordinateMove(const Move* move) {
  if (move->castle && chess960 && !king_takes_rook) return WrittenCastling(move);
  char* out = coordinate_text;
  *out++ = CharByFile(FileOf(move->from));
  *out++ = CharByRank(RankOf(move->from));
  const i32 to = move->castle && chess960 ? move->rook_from : move->to;
  *out++ = CharByFile(FileOf(to));
  *out++ = CharByRank(RankOf(to));
  if (IsPromotion(move)) *out++ = static_cast<char>(CharByPiece(TypeOf(move->new_piece)) - 'A' + 'a');
  *out = '\0';
  return coordinate_text;
}

// Only as much of the origin as tells the move apart from the legal rival moves of the same
// piece type to the same square: the rank against a rival on the same file, the file against
// any other, and both when there are rivals of both kinds.
char* WriteDisambiguation(const Move* move, char* out) {
  Move list[MAX_MOVES];
  i32 count = 0;
  if (move->captured) {
    GenerateCaptures(game_position, list, &count, GameLastMove());
  } else {
    GenerateNonCaptures(game_position, list, &count);
  }
  bool need_file = false, need_rank = false;
  for (i32 i = 0; i < count; i++) {
    const Move* rival = &list[i];
    if (TypeOf(rival->piece) != TypeOf(move->piece) || rival->to != move->to || rival->from == move->from) continue;
    if (!IsLegalMove(game_position, rival)) continue;
    if (FileOf(rival->from) == FileOf(move->from)) {
      need_rank = true;
    } else {
      need_file = true;
    }
  }
  if (need_file) *out++ = CharByFile(FileOf(move->from));
  if (need_rank) *out++ = CharByRank(RankOf(move->from));
  return out;
}

const char* WrittenSanMove(const Move* move) {
  char* out = san_text;
  if (move->castle) {
    out += std::strlen(std::strcpy(out, FileOf(move->to) == 2 ? "O-O-O" : "O-O"));
  } else if (TypeOf(move->piece) == PAWN) {
    if (FileOf(move->from) != FileOf(move->to)) {
      *out++ = CharByFile(FileOf(move->from));
      *out++ = 'x';
    }
    *out++ = CharByFile(FileOf(move->to));
    *out++ = CharByRank(RankOf(move->to));
    if (TypeOf(move->new_piece) != PAWN) {
      *out++ = '=';
      *out++ = CharByPiece(TypeOf(move->new_piece));
    }
  } else {
    *out++ = CharByPiece(TypeOf(move->piece));
    out = WriteDisambiguation(move, out);
    if (move->captured) *out++ = 'x';
    *out++ = CharByFile(FileOf(move->to));
    *out++ = CharByRank(RankOf(move->to));
  }
  MakeMove(game_position, move);
  if (IsMate(game_position, move)) {
    *out++ = '#';
  } else if (IsCheck(game_position)) {
    *out++ = '+';
  }
  UnMakeMove(game_position, move);
  *out = '\0';
  return san_text;
}

}  // namespace

i32 PieceByChar(char c) {
  switch (c) {
    case 'B': case 'b': return BISHOP;
    case 'K': case 'k': return KING;
    case 'N': case 'n': return KNIGHT;
    case 'P': case 'p': return PAWN;
    case 'Q': case 'q': return QUEEN;
    case 'R': case 'r': return ROOK;
    default: return EMPTY;
  }
}

char CharByPiece(i32 type) {
  switch (type) {
    case PAWN: return 'P';
    case KNIGHT: return 'N';
    case KING: return 'K';
    case BISHOP: return 'B';
    case ROOK: return 'R';
    case QUEEN: return 'Q';
    default: return 'z';
  }
}

i32 FileByChar(char c) { return c - 'a'; }
i32 RankByChar(char c) { return c - '1'; }
char CharByFile(i32 file) { return static_cast<char>('a' + file); }
char CharByRank(i32 rank) { return static_cast<char>('1' + rank); }

void SetKingTakesRookCastling(bool on) { king_takes_rook = on; }

bool IsInCan(const char* text) {
  return std::strlen(text) >= 4 && IsLowerLetter(text[0]) && IsDigit(text[1]) && IsLowerLetter(text[2]) &&
         IsDigit(text[3]);
}

bool ParseMoveOn(Position& pos, const Move* last_move, const char* text, Move* move) {
  MoveText m;
  bool read = false;
  if (IsInCan(text)) {
    read = ReadCoordinateMove(text, &m);
  } else if (IsUpperLetter(text[0]) && text[0] != 'O') {
    read = ReadPieceMove(pos, last_move, text, &m, move);
    if (read && m.matched) return true;
  } else if (IsLowerLetter(text[0])) {
    read = ReadPawnMove(pos, text, &m);
  } else if (text[0] == 'O') {
    ReadCastling(pos, text, &m);
    read = true;
  }
  return read && FindMatchingMove(pos, last_move, &m, move);
}

bool ParseMove(const char* text, Move* move) { return ParseMoveOn(game_position, GameLastMove(), text, move); }

// A fake move names no move; it is written as an empty text rather than played on the board.
const char* WrittenMove(const Move* move) {
  if (IsFakeMove(move)) {
    coordinate_text[0] = '\0';
    return coordinate_text;
  }
  return engine_state.use_san ? WrittenSanMove(move) : WrittenCoordinateMove(move);
}
