// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Positions set up from FEN, X-FEN and Shredder-FEN, refused whole when any part is wrong.
#include "records/setboard.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/bits.h"
#include "board/castling.h"
#include "board/generate.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "game/game.h"
#include "records/logs.h"
#include "records/notation.h"
#include "records/pgntags.h"
#include "board/material.h"

namespace {

// Castling rights in the order of their keys: white king side, white queen side, black ...
constexpr u8 CASTLE_RIGHT[4] = {1, 2, 4, 8};

struct Fen {
  u8 board[64];
  i32 side;
  u8 rights;        // CASTLE_RIGHT bits that the field names and the board allows
  i32 en_passant;   // square passed over by the last double step, or -1
  i32 halfmove_clock;
  i32 fullmove_number;
};

enum class Field { kMissing, kRead, kTooLong };

// Splits off the next blank-separated word, which must fit into size - 1 characters.
Field NextField(const char** text, char* field, std::size_t size) {
  const char* p = *text;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  std::size_t n = 0;
  while (p[n] != '\0' && !std::isspace(static_cast<unsigned char>(p[n]))) ++n;
  if (n == 0) return Field::kMissing;
  if (n >= size) return Field::kTooLong;
  std::memcpy(field, p, n);
  field[n] = '\0';
  *text = p + n;
  return Field::kRead;
}

bool ParseCount(const char* field, i32* value) {
  i32 v = 0;
  for (const char* p = field; *p; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p)) || v > 100000) return false;
    v = 10 * v + (*p - '0');
  }
  *value = v;
  return true;
}

// Exactly eight ranks of exactly eight squares, known piece letters, no pawn on a back rank,
// one king of each colour and at most sixteen pieces of a colour, which keeps every move list
// well inside its 512 moves.
bool ParsePlacement(const char* field, u8* board) {
  std::memset(board, 0, 64);
  i32 rank = 7, file = 0, kings[2] = {0, 0}, pieces[2] = {0, 0};
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    if (c == '/') {
      if (file != 8 || rank == 0) return false;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return false;
    } else {
      const i32 type = std::isalpha(static_cast<unsigned char>(c)) ? PieceByChar(c) : 0;
      if (type == EMPTY || file >= 8) return false;
      if (type == PAWN && (rank == 0 || rank == 7)) return false;
      const bool white = std::isupper(static_cast<unsigned char>(c));
      const i32 square = 8 * rank + file;
      u8 piece = static_cast<u8>(type | (white ? WHITE_BIT : BLACK_BIT) | MOVED_FLAG);
      if (type == PAWN && rank == (white ? 1 : 6)) piece &= ~MOVED_FLAG;  // may still advance two squares
      if (type == KING) ++kings[white ? WHITE : BLACK];
      ++pieces[white ? WHITE : BLACK];
      board[square] = piece;
      ++file;
    }
  }
  return rank == 0 && file == 8 && kings[WHITE] == 1 && kings[BLACK] == 1 && pieces[WHITE] <= 16 && pieces[BLACK] <= 16;
}

// The letters of the last FEN's castling field that gave no right, for the protocol to tell.
char dropped_rights[8] = "";

constexpr size_t DROPPED_SIZE = sizeof dropped_rights;

void NoteDroppedRight(char* dropped, char letter) {
  const size_t n = std::strlen(dropped);
  if (n + 1 < DROPPED_SIZE) {
    dropped[n] = letter;
    dropped[n + 1] = '\0';
  }
}

// The right a letter names: K, Q, k, q, or the file of a standard rook as other engines write
// it (H and A for White's, h and a for Black's); -1 for any other letter.
i32 StandardRight(char letter) {
  switch (letter) {
    case 'K': case 'H': return 0;
    case 'Q': case 'A': return 1;
    case 'k': case 'h': return 2;
    case 'q': case 'a': return 3;
    default: return -1;
  }
}

// A right counts only when its own king and rook stand on their start squares; a right named
// twice changes nothing, and every other letter is noted as dropped.
u8 ParseCastling(const char* field, u8* board, char* dropped) {
  u8 rights = 0;
  dropped[0] = '\0';
  for (const char* p = field; *p; ++p) {
    if (*p == '-') continue;
    const i32 right = StandardRight(*p);
    if (right < 0) {
      NoteDroppedRight(dropped, *p);
      continue;
    }
    if ((rights & CASTLE_RIGHT[right]) != 0) continue;
    const i32 colour = right / 2;
    const u8 colour_bit = colour == WHITE ? WHITE_BIT : BLACK_BIT;
    const i32 king = colour == WHITE ? 4 : 60;
    const i32 rook = right % 2 == 0 ? king + 3 : king - 4;
    if ((board[king] & ~MOVED_FLAG) != (colour_bit | KING) || (board[rook] & ~MOVED_FLAG) != (colour_bit | ROOK)) {
      NoteDroppedRight(dropped, *p);
      continue;
    }
    board[king] &= ~MOVED_FLAG;
    board[rook] &= ~MOVED_FLAG;
    rights |= CASTLE_RIGHT[right];
  }
  return rights;
}

// Chess960 castling rights: "K" and "Q" name the outermost rook on that side of the king (and
// are ignored without one, as in the standard game), a file letter names the rook on that file
// of the back rank, which must be there; so must the king, and a wing has one rook at most.
constexpr i32 NO_ROOK = -1;

i32 OutermostRook(const u8* board, i32 king, i32 wing, u8 rook) {
  const i32 back = king & 56, step = wing == KING_SIDE ? -1 : 1;
  for (i32 s = wing == KING_SIDE ? back + 7 : back; s != king; s += step)
    if ((board[s] & ~MOVED_FLAG) == rook) return s;
  return NO_ROOK;
}

bool ParseChess960Castling(const char* field, u8* board, u8* rights) {
  *rights = 0;
  for (const char* p = field; *p; ++p) {
    const char c = *p;
    if (c == '-') continue;
    const bool white = std::isupper(static_cast<unsigned char>(c));
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool named_file = letter >= 'A' && letter <= 'H';
    if (!named_file && letter != 'K' && letter != 'Q') return false;
    const i32 colour = white ? WHITE : BLACK, back = white ? 0 : 56;
    const u8 colour_bit = white ? WHITE_BIT : BLACK_BIT;
    i32 king = 0;
    while (king < 64 && (board[king] & ~MOVED_FLAG) != (colour_bit | KING)) ++king;
    if ((king & 56) != back) {
      if (named_file) return false;
      continue;
    }
    i32 rook, wing;
    if (named_file) {
      rook = back + (letter - 'A');
      wing = rook > king ? KING_SIDE : QUEEN_SIDE;
      if (rook == king || (board[rook] & ~MOVED_FLAG) != (colour_bit | ROOK)) return false;
    } else {
      wing = letter == 'K' ? KING_SIDE : QUEEN_SIDE;
      rook = OutermostRook(board, king, wing, colour_bit | ROOK);
      if (rook == NO_ROOK) continue;
    }
    const u8 right = CASTLE_RIGHT[2 * colour + wing];
    if ((*rights & right) && (board[rook] & MOVED_FLAG)) return false;  // a second rook on one wing
    board[king] &= ~MOVED_FLAG;
    board[rook] &= ~MOVED_FLAG;
    *rights |= right;
  }
  return true;
}

// The square passed over must belong to the side that just moved, with its pawn on the far
// side of it and both the square and the pawn's origin empty.
bool ParseEnPassant(const char* field, const Fen& fen, i32* square) {
  *square = -1;
  if (std::strcmp(field, "-") == 0) return true;
  if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h') return false;
  const i32 rank = field[1] - '1';
  const bool white_stepped = rank == 2;
  if (rank != (fen.side == BLACK ? 2 : 5)) return false;
  const i32 passed = 8 * rank + (field[0] - 'a');
  const i32 arrived = passed + (white_stepped ? 8 : -8);
  const i32 left = passed - (white_stepped ? 8 : -8);
  const u8 pawn = static_cast<u8>((white_stepped ? WHITE_BIT : BLACK_BIT) | PAWN | MOVED_FLAG);
  if (fen.board[arrived] != pawn || fen.board[passed] != EMPTY || fen.board[left] != EMPTY) return false;
  *square = passed;
  return true;
}

// Missing fields at the end: no castling, no en passant, clock 0, move 1. The castling field
// is read by the rules of the game being played, or of standard chess.
// The letters that gave no right go to dropped (DROPPED_SIZE bytes).
bool ParseFen(const char* text, Fen* fen, bool chess960_rules = chess960, char* dropped = dropped_rights) {
  char placement[96], side[2], rights[8] = "-", en_passant[3] = "-", clock[8] = "0", number[8] = "1";
  char* const optional[4] = {rights, en_passant, clock, number};
  constexpr std::size_t OPTIONAL_SIZE[4] = {8, 3, 8, 8};
  const char* p = text;
  if (NextField(&p, placement, sizeof placement) != Field::kRead || !ParsePlacement(placement, fen->board)) return false;
  if (NextField(&p, side, sizeof side) != Field::kRead || (side[0] != 'w' && side[0] != 'b')) return false;
  fen->side = side[0] == 'w' ? WHITE : BLACK;
  for (i32 i = 0; i < 4; ++i) {
    const Field field = NextField(&p, optional[i], OPTIONAL_SIZE[i]);
    if (field == Field::kTooLong) return false;
    if (field == Field::kMissing) break;
  }
  dropped[0] = '\0';
  if (!chess960_rules) {
    fen->rights = ParseCastling(rights, fen->board, dropped);
  } else if (!ParseChess960Castling(rights, fen->board, &fen->rights)) {
    return false;
  }
  if (!ParseEnPassant(en_passant, *fen, &fen->en_passant)) return false;
  if (!ParseCount(clock, &fen->halfmove_clock) || !ParseCount(number, &fen->fullmove_number)) return false;
  if (fen->fullmove_number < 1) fen->fullmove_number = 1;
  return true;
}

void PutPieces(Position& pos, const Fen& fen) {
  std::memset(pos.pieces_by_type, 0, sizeof pos.pieces_by_type);
  for (i32 c = 0; c < 2; ++c) {
    pos.pieces_all_rank[c] = pos.pieces_all_file[c] = pos.pieces_all_a1h8[c] = pos.pieces_all_a8h1[c] = 0;
    pos.pieces_on_board[c] = pos.piece_weight_eval[c] = pos.piece_square_eval[c] = 0;
  }
  pos.zobrist_key = 0;
  pos.zobrist_xor = 0;
  pos.zobrist_ply_number = 0;
  for (i32 s = 0; s < 64; ++s) {
    const u8 piece = fen.board[s];
    pos.board[s] = piece;
    if (piece == EMPTY) continue;
    const i32 type = TypeOf(piece), colour = ColorOf(piece);
    TogglePieceOnBitBoard(pos, colour, type, s);
    pos.zobrist_key ^= ZOBRIST_KEY_GLOBAL[type + 8 * colour][s];
    if (type != PAWN) ++pos.pieces_on_board[colour];
    if (type == KING) continue;
    pos.piece_weight_eval[colour] += PIECE_WEIGHT[type];
    pos.piece_square_eval[colour] += PIECE_SQUARE_EVAL[type + 8 * colour][s];
  }
  pos.side_to_move = fen.side;
  if (fen.side == BLACK) pos.zobrist_key ^= ZOBRIST_KEY_SIDE_SWITCH;
  for (i32 right = 0; right < 4; ++right)
    if (fen.rights & CASTLE_RIGHT[right]) pos.zobrist_key ^= ZOBRIST_KEY_CASTLE[right];
}

// The double step that the en-passant field tells of, as the game would have played it.
Move DoubleStep(i32 passed) {
  const bool white_stepped = RankOf(passed) == 2;
  Move m{};
  m.from = passed - (white_stepped ? 8 : -8);
  m.to = passed + (white_stepped ? 8 : -8);
  m.piece = PAWN;
  m.new_piece = PAWN;
  return m;
}

char fen_buffer[256];

}  // namespace

const char* DroppedCastlingRights() { return dropped_rights; }

namespace {
// The game records of a position put on the board from FEN: its last move, counters, move
// numbers, and the history's starting entry.
void RecordSetUpPosition(const char* text, const Fen& fen) {
  game_state.no_last_move = 1;
  game_state.last_move.from = -1;
  if (fen.en_passant >= 0) {
    const Move step = DoubleStep(fen.en_passant);
    game_state.no_last_move = 0;
    game_state.last_move = step;
    game_position.side_to_move ^= 1;
    if (IsEnPassantEnablingMove(game_position, &step)) {
      game_position.zobrist_xor = ZOBRIST_KEY_ENPASSANT[fen.en_passant];
      game_position.zobrist_key ^= game_position.zobrist_xor;
    }
    game_position.side_to_move ^= 1;
  }
  game_state.halfmove_clock = fen.halfmove_clock;
  pgn_game_info.is_set_up = 1;
  std::strcpy(pgn_game_info.set_up_fen, text);
  pgn_game_info.first_ply = (fen.side == BLACK ? 1 : 0) - 1 + 2 * fen.fullmove_number;
  book_state.in_book = 0;
  std::memcpy(state_history.positions[0], game_position.board, 64);
  state_history.game_states[0] = game_state;
  state_history.book_states[0] = book_state;
  game_position.zobrist_keys()[0] = game_position.zobrist_key;
  game_position.zobrist_xors()[0] = game_position.zobrist_xor;
}

bool IsStandardCastlingField(const char* text) {
  const char* p = text;
  char field[96];
  for (i32 i = 0; i < 3; ++i) {
    if (NextField(&p, field, sizeof field) != Field::kRead) return i == 2;
  }
  return std::strspn(field, "KQkqHAha") == std::strlen(field) || std::strcmp(field, "-") == 0;
}

}  // namespace

bool SetStandardPositionFen(Position& pos, const char* text, Move* last_move, bool* has_last_move) {
  Fen fen;
  char dropped[DROPPED_SIZE];
  if (!IsStandardCastlingField(text) || !ParseFen(text, &fen, false, dropped)) return false;
  PutPieces(pos, fen);
  if (HaveKingCaptures(pos)) return false;  // the side that has just moved left its king en prise
  *has_last_move = fen.en_passant >= 0;
  if (*has_last_move) {
    *last_move = DoubleStep(fen.en_passant);
    pos.side_to_move ^= 1;
    if (IsEnPassantEnablingMove(pos, last_move)) {
      pos.zobrist_xor = ZOBRIST_KEY_ENPASSANT[fen.en_passant];
      pos.zobrist_key ^= pos.zobrist_xor;
    }
    pos.side_to_move ^= 1;
  }
  pos.null_move_made = 0;
  pos.zobrist_keys()[0] = pos.zobrist_key;
  pos.zobrist_xors()[0] = pos.zobrist_xor;
  return true;
}

bool SetBoardFen(const char* text) {
  Fen fen;
  if (std::strlen(text) >= sizeof pgn_game_info.set_up_fen || !ParseFen(text, &fen)) return false;
  PositionCopy previous;
  CopyPosition(game_position, &previous);
  PutPieces(game_position, fen);
  if (HaveKingCaptures(game_position)) {  // the side that has just moved left its king en prise
    RestorePosition(game_position, &previous);
    return false;
  }
  SetCastlingFromBoard(game_position.board);
  RecordSetUpPosition(text, fen);
  return true;
}

bool SetEmptyBoardFen(const char* text) {
  constexpr char EMPTY_PLACEMENT[] = "8/8/8/8/8/8/8/8";
  constexpr size_t length = sizeof EMPTY_PLACEMENT - 1;
  if (std::strncmp(text, EMPTY_PLACEMENT, length) != 0) return false;
  const char* rest = text + length;
  if (*rest != '\0' && *rest != ' ') return false;
  while (*rest == ' ') ++rest;
  if (std::strlen(text) >= sizeof pgn_game_info.set_up_fen || (*rest != '\0' && *rest != 'w' && *rest != 'b')) return false;
  Fen fen{};
  fen.side = *rest == 'b' ? BLACK : WHITE;
  fen.en_passant = -1;
  fen.fullmove_number = 1;
  PutPieces(game_position, fen);
  SetCastlingFromBoard(game_position.board);
  RecordSetUpPosition(text, fen);
  return true;
}

namespace {

// Chess960 rights in X-FEN, "K"/"Q" where the rook is the outermost one on its side of the
// king and the rook's file where it is not, or in Shredder-FEN with every rook's file.
char* WriteChess960Castling(char* out, bool files_only) {
  for (i32 colour = WHITE; colour <= BLACK; ++colour) {
    const u8 rook_piece = static_cast<u8>((colour == WHITE ? WHITE_BIT : BLACK_BIT) | ROOK);
    for (i32 wing = KING_SIDE; wing <= QUEEN_SIDE; ++wing) {
      if (!HasCastlingRight(game_position.board, colour, wing)) continue;
      const i32 rook = castling.rook[colour][wing];
      char letter = static_cast<char>('A' + FileOf(rook));
      if (!files_only && OutermostRook(game_position.board, castling.king[colour], wing, rook_piece) == rook) letter = wing == KING_SIDE ? 'K' : 'Q';
      *out++ = colour == WHITE ? letter : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
  }
  return out;
}

char* WriteStandardCastling(char* out) {
  const auto unmoved = [](i32 square, u8 type) { return (game_position.board[square] & (TYPE_MASK | MOVED_FLAG)) == type; };
  if (unmoved(4, KING) && unmoved(7, ROOK)) *out++ = 'K';
  if (unmoved(4, KING) && unmoved(0, ROOK)) *out++ = 'Q';
  if (unmoved(60, KING) && unmoved(63, ROOK)) *out++ = 'k';
  if (unmoved(60, KING) && unmoved(56, ROOK)) *out++ = 'q';
  return out;
}

const char* WrittenBoardFen(bool shredder) {
  char* out = fen_buffer;
  for (i32 rank = 7; rank >= 0; --rank) {
    i32 run = 0;
    for (i32 file = 0; file < 8; ++file) {
      const u8 piece = game_position.board[8 * rank + file];
      if (piece == EMPTY) {
        ++run;
        continue;
      }
      if (run > 0) *out++ = static_cast<char>('0' + run);
      run = 0;
      const char letter = CharByPiece(TypeOf(piece));
      *out++ = ColorOf(piece) == BLACK ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter;
    }
    if (run > 0) *out++ = static_cast<char>('0' + run);
    if (rank > 0) *out++ = '/';
  }
  *out++ = ' ';
  *out++ = game_position.side_to_move == WHITE ? 'w' : 'b';
  *out++ = ' ';
  char* const rights = out;
  out = chess960 ? WriteChess960Castling(out, shredder) : WriteStandardCastling(out);
  if (out == rights) *out++ = '-';
  *out++ = ' ';
  const Move& last = game_state.last_move;
  const i32 rank_change = RankOf(last.to) - RankOf(last.from);
  if (!game_state.no_last_move && IsPawnPushMove(&last) && (rank_change == 2 || rank_change == -2)) {
    *out++ = static_cast<char>('a' + FileOf(last.from));
    *out++ = static_cast<char>('1' + (RankOf(last.from) + RankOf(last.to)) / 2);
  } else {
    *out++ = '-';
  }
  const i32 fullmove = (game_state.ply_count + pgn_game_info.first_ply - 1) / 2 + 1;
  std::snprintf(out, sizeof fen_buffer - static_cast<std::size_t>(out - fen_buffer), " %d %d", game_state.halfmove_clock, fullmove);
  return fen_buffer;
}

}  // namespace

const char* GetBoardFen() { return WrittenBoardFen(false); }
const char* GetBoardShredderFen() { return WrittenBoardFen(true); }

void WriteFenBoard() {
  std::FILE* file = BeginLogRecord();
  if (file != nullptr) std::fprintf(file, "%s\n", GetBoardFen());
  EndLogRecord(file, "GameLog.fen");
}
