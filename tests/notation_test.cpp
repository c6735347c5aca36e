// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/generate.h"
#include "board/position.h"
#include "board/random.h"
#include "game/finish.h"
#include "records/notation.h"
#include "support/engine_setup.h"

namespace {

// These tests check how move texts are read into moves and how moves are written as text, in
// coordinate and SAN notation. Each test sets up the shared game_position, then calls ParseMove
// and WrittenMove on it and checks the answers. Two tables give fixed cases, while a slower reader
// written here answers thousands of generated texts and must agree with ParseMove record for
// record. The switches engine_state.use_san and chess960 are global and choose the notation and
// the variant, so the code sets them before it writes or reads and puts them back afterwards.
constexpr char START[] = "";
// The pawn on e7 can push to e8 or take the rook on d8, so one position covers both ways to
// promote.
constexpr char PROMOTION[] = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
constexpr char CASTLING_WHITE[] = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr char CASTLING_BLACK[] = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// Both knights reach d2. They differ in file and in rank, so either half of the origin is enough
// to pick one.
constexpr char TWO_KNIGHTS[] = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// The knight on b1 stands between its king on a1 and the rook on h1, so only the knight on f3 may
// go to d2.
constexpr char PINNED_KNIGHT[] = "4k3/8/8/8/8/5N2/8/KN5r w - - 0 1";
// The rooks on a1 and f1 share a rank and both reach d1, so the file tells them apart. Those on a1
// and a5 share a file and both reach a3, so the rank does.
constexpr char THREE_ROOKS[] = "4k3/8/8/R7/8/8/8/R4RK1 w - - 0 1";
constexpr char EN_PASSANT[] = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";

// Returns a copy, so the text outlives the next call of WrittenMove. It leaves use_san at 0.
std::string Coordinate(const Move& move) {
  engine_state.use_san = 0;
  return WrittenMove(&move);
}

// The expected text is spelled out in full, so a row also fixes what its text leaves open: "e8"
// must come back as "e7e8q", origin and promotion piece included.
struct ReadCase {
  const char* fen;
  const char* text;
  const char* expected;  // coordinate text of the move read, nullptr when refused
};

// Every notation, and every way a text must be refused, including moves that would leave
// the mover's own king capturable however they are written.
constexpr ReadCase READ_CASES[] = {
    {START, "e2e4", "e2e4"},
    {START, "e4", "e2e4"},
    {START, "Pe4", "e2e4"},
    {START, "e3", "e2e3"},
    {START, "Nf3", "g1f3"},
    {START, "Nf3+", "g1f3"},
    {START, "Nf3#", "g1f3"},
    {START, "Nf3!?", "g1f3"},
    {START, "Ng1f3", "g1f3"},
    {START, "Nxf3", nullptr},  // "x" on a move that takes nothing
    {START, "", nullptr},
    {START, "0-0", nullptr},
    {START, "O-O", nullptr},
    {START, "e2e5", nullptr},
    {START, "e5", nullptr},
    {START, "e1", nullptr},
    {START, "e9", nullptr},
    {START, "z2a3", nullptr},  // off the board, though its square number would alias b4
    {START, "e", nullptr},
    {START, "ef", nullptr},
    {START, "exd", nullptr},
    {START, "N", nullptr},
    {START, "N3", nullptr},
    {START, "Nf", nullptr},
    {START, "Xe2e4", nullptr},
    {START, "Ke1e2", nullptr},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "Nf6", "g8f6"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e5", "e7e5"},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e6", "e7e6"},
    {PROMOTION, "e7e8", "e7e8q"},
    {PROMOTION, "e8", "e7e8q"},
    {PROMOTION, "e8Q", "e7e8q"},
    {PROMOTION, "e8=N", "e7e8n"},
    {PROMOTION, "e7e8n", "e7e8n"},
    {PROMOTION, "e7e8N", "e7e8n"},
    {PROMOTION, "e8=n", "e7e8q"},
    {PROMOTION, "e7e8+", "e7e8q"},
    {PROMOTION, "exd8=R", "e7d8r"},
    {PROMOTION, "exd8", "e7d8q"},
    {PROMOTION, "e8=K", nullptr},
    {PROMOTION, "e7e8k", nullptr},
    {START, "e2e4q", nullptr},
    {CASTLING_WHITE, "O-O", "e1g1"},
    {CASTLING_WHITE, "O-O+", "e1g1"},
    {CASTLING_WHITE, "O-O-O", "e1c1"},
    {CASTLING_WHITE, "e1g1", "e1g1"},
    {CASTLING_WHITE, "0-0", nullptr},
    {CASTLING_BLACK, "O-O", "e8g8"},
    {CASTLING_BLACK, "O-O-O", "e8c8"},
    {"k7/8/8/8/8/8/8/K3R3 w - - 0 1", "O-O", nullptr},  // a rook going e1-g1 is no castling
    {TWO_KNIGHTS, "Nd2", "b1d2"},
    {TWO_KNIGHTS, "Nbd2", "b1d2"},
    {TWO_KNIGHTS, "Nfd2", "f3d2"},
    {TWO_KNIGHTS, "N3d2", "f3d2"},
    {TWO_KNIGHTS, "Nf3d2", "f3d2"},
    {PINNED_KNIGHT, "Nd2", "f3d2"},
    {PINNED_KNIGHT, "Nbd2", nullptr},
    {PINNED_KNIGHT, "Nb1d2", nullptr},
    {PINNED_KNIGHT, "b1d2", nullptr},
    {THREE_ROOKS, "Rad1", "a1d1"},
    {THREE_ROOKS, "Rfd1", "f1d1"},
    {THREE_ROOKS, "R1a3", "a1a3"},
    {THREE_ROOKS, "R5a3", "a5a3"},
    {THREE_ROOKS, "Ra3", "a1a3"},
    {"7k/8/8/3p4/4Q3/8/8/K7 w - - 0 1", "Qxd5", "e4d5"},
    {"7k/8/8/3p4/4Q3/8/8/K7 w - - 0 1", "Qd5", nullptr},   // a capture written without "x"
    {"7k/8/8/3p4/4Q3/8/8/K7 w - - 0 1", "exd5", nullptr},  // pawn notation, but a queen
    {EN_PASSANT, "exd6", "e5d6"},
    {EN_PASSANT, "e5d6", "e5d6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "exd6", nullptr},  // no double step before it
    // A pinned pawn, a king walking into check, an en-passant capture that clears the rank.
    {"4k3/8/8/8/7b/8/5P2/4K3 w - - 0 1", "f3", nullptr},
    {"4k3/8/8/8/7b/8/5P2/4K3 w - - 0 1", "f2f4", nullptr},
    {"4k3/8/8/8/7b/8/5P2/4K3 w - - 0 1", "Pf3", nullptr},
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", nullptr},
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "Ke2", nullptr},
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "Ke1e2", nullptr},
    {"4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "Kf1", "e1f1"},
    {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "bxc6", nullptr},
    {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", nullptr},
};

// Each row is read in its own position and compared through its coordinate text. Board and key are
// compared before the verdict, so a refused text must leave them untouched as well.
TEST(NotationTest, ReadsEveryNotationAndRefusesWhatIsNoLegalMove) {
  for (const ReadCase& c : READ_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
    ASSERT_TRUE(SetUpPosition(c.fen));
    u8 before[64];
    std::memcpy(before, game_position.board, sizeof before);
    const u64 key = game_position.zobrist_key;
    Move move;
    const bool read = ParseMove(c.text, &move);
    EXPECT_EQ(std::memcmp(before, game_position.board, sizeof before), 0);
    EXPECT_EQ(game_position.zobrist_key, key);
    if (c.expected == nullptr) {
      EXPECT_FALSE(read);
    } else {
      // Stops before a move that was never read is written out.
      ASSERT_TRUE(read);
      EXPECT_EQ(Coordinate(move), c.expected);
    }
  }
}

// The reading as first written: the squares of every text matched against all generated moves,
// a piece move's origin found first by a search of its own. The engine's faster reading must
// give exactly its answers, record for record.
const Move* LastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// Finds the squares of a piece move by walking the text from right to left: target, then "x", then
// origin rank, then origin file. For "R1a3" the last digit gives a3, square 0 + 8 * 2 = 16, and
// the "1" gives origin rank 0, so in THREE_ROOKS the rook on a1 is found and not the one on a5.
bool ReferencePieceOrigin(const std::string& t, i32* from, i32* to, i32 piece) {
  // Needs a text that is not empty, or the unsigned index would wrap. The caller has already seen
  // a capital letter. Walking back to the last digit skips marks such as "+" or "!?".
  size_t at = t.size() - 1;
  while (at > 0 && !std::isdigit(static_cast<unsigned char>(t[at]))) at--;
  // A piece letter and a file must stand before the target rank, so "N3" and "Nf" end here.
  if (at < 2) return false;
  const i32 file = t[at - 1] - 'a', rank = t[at] - '1';
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return false;
  *to = file + 8 * rank;
  // Cannot wrap, as the index is at least 2. At 0 only the piece letter is left, which the tests
  // for at > 0 keep from being read as part of the origin.
  at -= 2;
  const bool capture = at > 0 && t[at] == 'x';
  if (capture) at--;
  i32 origin_file = -1, origin_rank = -1;
  // The rank comes before the file because the scan runs backwards: in "Nb1d2" it meets "1" and
  // then "b".
  if (at > 0 && std::isdigit(static_cast<unsigned char>(t[at]))) origin_rank = t[at--] - '1';
  if (at > 0 && std::islower(static_cast<unsigned char>(t[at]))) origin_file = t[at] - 'a';
  if (origin_file >= 0 && origin_rank >= 0) {
    *from = origin_file + 8 * origin_rank;
    // With both halves given no search is needed. Whether such a piece stands there and may move
    // is settled when the caller matches the squares.
    return origin_file < 8 && origin_rank < 8;
  }
  Move list[MAX_MOVES];
  i32 n = 0;
  // The "x" picks the generator, so a capture written without it, or an "x" on a quiet move, finds
  // no candidate. Captures also need the last move, on which en passant depends.
  if (capture) {
    GenerateCaptures(game_position, list, &n, LastMove());
  } else {
    GenerateNonCaptures(game_position, list, &n);
  }
  for (i32 i = 0; i < n; ++i) {
    const Move& c = list[i];
    if (TypeOf(c.piece) != piece || c.to != *to) continue;
    // A half of the origin that is still -1 was not given and rules nothing out.
    if ((origin_file >= 0 && FileOf(c.from) != origin_file) || (origin_rank >= 0 && RankOf(c.from) != origin_rank)) continue;
    // Illegal candidates are passed over, so a pinned knight does not hide the one that can move.
    // If several legal ones remain, the first in generator order is taken.
    if (IsLegalMove(game_position, &c)) {
      *from = c.from;
      return true;
    }
  }
  return false;
}

// Each branch only turns its notation into squares, plus a piece, promotion or castling flag where
// the text names one. The list of generated moves then decides. A piece or promotion of 0 means
// that the text did not ask for one.
bool ReferenceParse(const std::string& t, Move* out) {
  i32 from = -1, to = -1, promotion = 0, piece = 0;
  bool castle = false;
  // One rank back towards the mover's own side, used to find where a pawn came from.
  const i32 back = game_position.side_to_move == WHITE ? -1 : 1;
  auto on_board = [](i32 f, i32 r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
  // Must be tried before the pawn branch, since both kinds of text begin with a small letter:
  // "e2e4" would otherwise pass for a push to e2.
  if (IsInCan(t.c_str())) {
    // File and rank are checked apart, because a bad pair can still give a valid number: "z2"
    // would become 25 + 8 = 33.
    if (!on_board(t[0] - 'a', t[1] - '1') || !on_board(t[2] - 'a', t[3] - '1')) return false;
    from = t[0] - 'a' + 8 * (t[1] - '1');
    to = t[2] - 'a' + 8 * (t[3] - '1');
    if (t.size() == 5) promotion = PieceByChar(t[4]);
  } else if (std::isupper(static_cast<unsigned char>(t[0])) && t[0] != 'O') {
    piece = PieceByChar(t[0]);
    if (piece == 0 || !ReferencePieceOrigin(t, &from, &to, piece)) return false;
  } else if (std::islower(static_cast<unsigned char>(t[0]))) {
    piece = PAWN;
    const bool push = std::isdigit(static_cast<unsigned char>(t[1]));
    // "exd" is refused here, before a target rank is read that is not there.
    if (!push && (t[1] != 'x' || t.size() < 4)) return false;
    const i32 file = t[push ? 0 : 2] - 'a', rank = t[push ? 1 : 3] - '1', origin_file = t[0] - 'a';
    // Refuses "e1" for White, whose origin would lie on rank -1, before the board is indexed with
    // it.
    if (!on_board(file, rank) || !on_board(origin_file, rank + back)) return false;
    to = file + 8 * rank;
    from = origin_file + 8 * (rank + back);
    // A push from an empty square must be a double step. For White's "e4" the first guess is e3, 4
    // + 8 * 2 = 20; if that is empty, the origin becomes 20 - 8 = 12, which is e2.
    if (push && game_position.board[from] == EMPTY) from += 8 * back;
    const size_t at = push ? 2 : 4;
    // Only a capital after "=" counts. "e8=n" names no promotion and takes the first one
    // generated.
    if (t.size() >= at + 2 && t[at] == '=' && std::isupper(static_cast<unsigned char>(t[at + 1]))) promotion = PieceByChar(t[at + 1]);
  } else if (t[0] == 'O') {
    const i32 rank = game_position.side_to_move == WHITE ? 0 : 7;
    from = 4 + 8 * rank;
    // The fourth character tells the sides apart: "-" in "O-O-O" sends the king to the c-file,
    // while "O-O" and "O-O+" send it to the g-file.
    to = (t.size() >= 4 && t[3] == '-' ? 2 : 6) + 8 * rank;
    castle = true;
  } else {
    return false;
  }
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, LastMove());
  for (i32 i = 0; i < n; ++i) {
    const Move& c = list[i];
    if (c.from != from || c.to != to || (promotion != 0 && TypeOf(c.new_piece) != promotion)) continue;
    // Without the castling test, a rook going from e1 to g1 would answer to "O-O".
    if ((piece != 0 && TypeOf(c.piece) != piece) || (castle && !c.castle)) continue;
    // The first move with these squares decides. If it leaves the king capturable the text is
    // refused and no other is looked for.
    if (!IsLegalMove(game_position, &c)) return false;
    *out = c;
    return true;
  }
  return false;
}

// Texts for a generated move: its written forms and the variants a collection may hold
// (no "x", a stray "x", a pawn's letter, part or all of the origin, every promotion letter).
std::vector<std::string> TextsFor(const Move& m) {
  // WrittenMove follows use_san, so the switch is set before each form is taken and is back at 0
  // on return.
  engine_state.use_san = 0;
  const std::string coordinate = WrittenMove(&m);
  std::vector<std::string> texts = {coordinate, coordinate.substr(0, 4)};
  // These endings are added to every move, not just promotions, so that both readers also meet
  // texts like "e2e4q" and a promotion to king.
  for (const char* letter : {"q", "r", "b", "n", "k", "+"}) texts.push_back(coordinate.substr(0, 4) + letter);
  // The caller also passes moves that expose the king. Their coordinate texts are still tried, and
  // both readers have to refuse them.
  if (!IsLegalMove(game_position, &m)) return texts;
  engine_state.use_san = 1;
  const std::string san = WrittenMove(&m);
  engine_state.use_san = 0;
  const std::string target = coordinate.substr(2, 2);
  const std::string letter(1, CharByPiece(TypeOf(m.piece)));
  // For a knight going from g1 to f3 this gives Nf3, Nxf3, Ngf3, N1f3, Ng1f3, Ngxf3+, gxf3, f3 and
  // f3=N, besides its SAN and the two castlings. Many of them are wrong for the move, which is
  // what tests the refusals.
  texts.insert(texts.end(), {san, letter + target, letter + "x" + target, letter + coordinate.substr(0, 1) + target,
                             letter + coordinate.substr(1, 1) + target, letter + coordinate.substr(0, 2) + target,
                             letter + coordinate.substr(0, 1) + "x" + target + "+", coordinate.substr(0, 1) + "x" + target,
                             target, target + "=N", "O-O", "O-O-O"});
  std::string no_x = san;
  no_x.erase(std::remove(no_x.begin(), no_x.end(), 'x'), no_x.end());
  texts.push_back(no_x);
  return texts;
}

// Both records are zeroed first because memcmp covers the whole of Move, including bytes a reader
// may not write. A failed ASSERT here leaves only this helper, and the caller goes on.
void ExpectSameReading(const std::string& text) {
  Move fast, reference;
  std::memset(&fast, 0, sizeof fast);
  std::memset(&reference, 0, sizeof reference);
  const bool read = ParseMove(text.c_str(), &fast);
  ASSERT_EQ(read, ReferenceParse(text, &reference)) << text;
  if (read) {
    EXPECT_EQ(std::memcmp(&fast, &reference, sizeof fast), 0) << text;
  }
}

TEST(NotationTest, ReadsExactlyAsMatchingAgainstAllGeneratedMoves) {
  std::vector<std::string> fens = {START, PROMOTION, CASTLING_WHITE, CASTLING_BLACK, TWO_KNIGHTS, PINNED_KNIGHT,
                                   THREE_ROOKS, EN_PASSANT, "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1",
                                   "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1"};
  // In the first position the pawn on b7 can promote by pushing to b8 or by taking the rook on c8.
  fens.insert(fens.end(), {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1"});
  for (const ReadCase& c : READ_CASES) fens.push_back(c.fen);
  // A capture of every piece type on every square, whatever stands there.
  std::vector<std::string> captures;
  for (i32 square = 0; square < 64; ++square) {
    const std::string target{static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
    for (const char* piece : {"P", "N", "B", "R", "Q", "K"}) captures.push_back(piece + ("x" + target));
    // The inner parentheses make a std::string first; a char added to a bare literal would move
    // its pointer instead. Nine texts for each of 64 squares make 576.
    for (const char file : {'a', 'd', 'h'}) captures.push_back(file + ("x" + target));
  }
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(SetUpPosition(fen.c_str()));
    // Every text of the table is tried in every position, not just in the one it was written for.
    for (const ReadCase& c : READ_CASES) ExpectSameReading(c.text);
    for (const std::string& text : captures) ExpectSameReading(text);
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllMoves(game_position, list, &n, LastMove());
    for (i32 i = 0; i < n; ++i)
      for (const std::string& text : TextsFor(list[i])) ExpectSameReading(text);
  }
  // After a move that left its own king en prise, the generator lists only the king's capture.
  ASSERT_TRUE(SetUpPosition("4k3/4r3/8/8/8/2n5/4B3/R3K3 w - - 0 1"));
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, nullptr);
  // The bishop goes from e2 (12) to b5 (33) and opens the e-file between the rook on e7 and the
  // king on e1.
  const Move* exposing = std::find_if(list, list + n, [](const Move& m) { return m.from == 12 && m.to == 33; });
  ASSERT_NE(exposing, list + n);
  MakeForceMove(exposing);
  for (const std::string& text : captures) ExpectSameReading(text);
  Move move;
  // The knight on c3 does attack the bishop on b5, yet its capture is refused, as only taking the
  // king is listed.
  EXPECT_FALSE(ParseMove("Nxb5", &move));

  // Random games reach en passant, promotions, castling and crowded middle games.
  SeedRandom(12345);
  for (int game = 0; game < 12; ++game) {
    ASSERT_TRUE(SetUpPosition());
    for (int ply = 0; ply < 100; ++ply) {
      Move list[MAX_MOVES];
      i32 n = 0;
      GenerateAllLegalMoves(game_position, list, &n, LastMove());
      // The list holds legal moves only, so an empty one means mate or stalemate. It also keeps
      // the random pick below from dividing by zero.
      if (n == 0) break;
      for (i32 i = 0; i < n; ++i)
        for (const std::string& text : TextsFor(list[i])) ExpectSameReading(text);
      // Failures inside the helper do not end this test, so it stops here rather than report the
      // same fault ply after ply.
      if (HasFailure()) return;
      MakeForceMove(&list[RandomU32() % static_cast<u32>(n)]);
      if (game_state.ply_count > 8 && IsInsufficientMaterial(game_position)) break;
    }
  }
}

// The move is chosen by its coordinates, so the SAN being tested has no part in choosing it.
struct WriteCase {
  const char* fen;
  const char* move;  // coordinate text
  const char* san;
  const char* coordinate;
};

// The origin appears only when another piece could legally make the move: Rad1 names the file,
// R1a3 the rank, and Nd2 nothing when the other knight is pinned. The marks describe the position
// after the move, as when castling long brings the rook to d1 against a king on d8.
constexpr WriteCase WRITE_CASES[] = {
    {START, "e2e4", "e4", "e2e4"},
    {START, "g1f3", "Nf3", "g1f3"},
    {THREE_ROOKS, "a1d1", "Rad1", "a1d1"},
    {THREE_ROOKS, "a1a3", "R1a3", "a1a3"},
    {THREE_ROOKS, "a5e5", "Re5+", "a5e5"},
    {"8/7k/8/8/3Q4/Q7/8/Q6K w - - 0 1", "a1b2", "Qa1b2", "a1b2"},
    {TWO_KNIGHTS, "b1d2", "Nbd2", "b1d2"},
    {TWO_KNIGHTS, "f3d2", "Nfd2", "f3d2"},
    {"4k3/8/8/8/8/5N2/8/4KN2 w - - 0 1", "f1d2", "N1d2", "f1d2"},
    {PINNED_KNIGHT, "f3d2", "Nd2", "f3d2"},
    {"7k/8/8/8/8/8/8/R2n2RK w - - 0 1", "a1d1", "Raxd1", "a1d1"},
    {"7k/8/8/8/8/8/8/R2n2RK w - - 0 1", "g1d1", "Rgxd1", "g1d1"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5", "e4d5"},
    {EN_PASSANT, "e5d6", "exd6", "e5d6"},
    {PROMOTION, "e7e8q", "e8=Q+", "e7e8q"},
    {PROMOTION, "e7d8n", "exd8=N", "e7d8n"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1n", "bxa1=N", "b2a1n"},
    {CASTLING_WHITE, "e1g1", "O-O", "e1g1"},
    {CASTLING_WHITE, "e1c1", "O-O-O", "e1c1"},
    {CASTLING_BLACK, "e8g8", "O-O", "e8g8"},
    {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O+", "e1c1"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+", "a1a8"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#", "a1a8"},
};

TEST(NotationTest, WritesSanWithMinimalOriginAndMarksAndPlainCoordinates) {
  for (const WriteCase& c : WRITE_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.move);
    ASSERT_TRUE(SetUpPosition(c.fen));
    Move move;
    ASSERT_TRUE(ParseMove(c.move, &move));
    u8 before[64];
    std::memcpy(before, game_position.board, sizeof before);
    const u64 key = game_position.zobrist_key;
    engine_state.use_san = 1;
    const char* san = WrittenMove(&move);
    engine_state.use_san = 0;
    const char* coordinate = WrittenMove(&move);
    // The two forms live in buffers of their own: writing one leaves the other intact.
    EXPECT_STREQ(san, c.san);
    EXPECT_STREQ(coordinate, c.coordinate);
    // Check marks depend on the position after the move, but writing them must leave board and key
    // as they were.
    EXPECT_EQ(std::memcmp(before, game_position.board, sizeof before), 0);
    EXPECT_EQ(game_position.zobrist_key, key);
    // What is written is read back as the same move.
    Move again;
    ASSERT_TRUE(ParseMove(c.san, &again));
    // The comparison stops at the padding, whose bytes may differ because neither record was
    // zeroed.
    EXPECT_EQ(std::memcmp(&again, &move, offsetof(Move, padding)), 0);
  }
  engine_state.use_san = 0;
}

// Chess960: castling read as O-O or as the king taking its own rook, never as the king's step
// to its destination, and written O-O in SAN and for xboard, king-takes-rook for UCI.
TEST(NotationTest, Chess960CastlingIsReadAndWrittenApartFromKingSteps) {
  struct Case {
    const char* fen;
    const char* text;
    const char* san;        // null: refused
    const char* xboard;
    const char* uci;
  };
  constexpr char SWAP[] = "r4krq/ppppp1pp/8/8/8/8/PPPPP1PP/R4KRQ w GAga - 0 1";  // Kf1, Rg1: they swap
  // Castling with the rook on a1 takes this king just one square, to c1, so "b1c1" could be taken
  // for either move.
  constexpr char KING_B1[] = "1k5r/8/8/8/8/8/8/RK5R w HA - 0 1";
  const Case cases[] = {
      {SWAP, "O-O", "O-O+", "O-O", "f1g1"},  // the rook on f1 gives check
      {SWAP, "f1g1", "O-O+", "O-O", "f1g1"},
      {SWAP, "O-O-O", "O-O-O", "O-O-O", "f1a1"},
      {SWAP, "f1a1", "O-O-O", "O-O-O", "f1a1"},
      {SWAP, "Kg1", nullptr, nullptr, nullptr},
      {KING_B1, "b1c1", "Kc1", "b1c1", "b1c1"},  // the king's step to c1, not O-O-O
      {KING_B1, "Kc1", "Kc1", "b1c1", "b1c1"},
      {KING_B1, "b1a1", "O-O-O", "O-O-O", "b1a1"},
      {KING_B1, "O-O", "O-O", "O-O", "b1h1"},
      {KING_B1, "b1g1", nullptr, nullptr, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", nullptr, nullptr, nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "O-O", "O-O", "e8h8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "O-O-O", "O-O-O", "e8a8"},
      // The rook on b1 shields the king's destination from the queen on a1 until it moves.
      {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", "O-O-O", nullptr, nullptr, nullptr},
      {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", "d1b1", nullptr, nullptr, nullptr},
  };
  // Switched on before any position is set up, as castling fields such as "GAga" name the files of
  // the rooks.
  chess960 = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
    ASSERT_TRUE(SetUpPosition(c.fen));
    Move move;
    const bool read = ParseMove(c.text, &move);
    ASSERT_EQ(read, c.san != nullptr);
    // A refused row has no expected texts to compare.
    if (!read) continue;
    engine_state.use_san = 1;
    EXPECT_STREQ(WrittenMove(&move), c.san);
    engine_state.use_san = 0;
    EXPECT_STREQ(WrittenMove(&move), c.xboard);
    // Only this switch changes between the two coordinate forms, turning "O-O" into "f1g1". It is
    // turned off again, or the next row's xboard text would be written in the UCI way.
    SetKingTakesRookCastling(true);
    EXPECT_STREQ(WrittenMove(&move), c.uci);
    SetKingTakesRookCastling(false);
  }
  chess960 = false;
}

TEST(NotationTest, CharacterConversions) {
  const char letters[] = "PNKBRQ";
  for (const char* p = letters; *p; p++) {
    EXPECT_EQ(CharByPiece(PieceByChar(*p)), *p);
    // Small letters must give the same piece, as coordinate promotions such as "e7e8n" use them.
    EXPECT_EQ(PieceByChar(static_cast<char>(*p - 'A' + 'a')), PieceByChar(*p));
  }
  EXPECT_EQ(PieceByChar('X'), 0);
  EXPECT_EQ(CharByPiece(4), 'z');
  // Only the pattern of letters and digits counts here. Whether the squares exist is for the
  // reader to check.
  EXPECT_TRUE(IsInCan("z9a0"));
  EXPECT_FALSE(IsInCan("e2e"));
  EXPECT_FALSE(IsInCan("E2e4"));
  Move fake{};
  // A move with origin -1 stands for no move and is written as an empty text.
  fake.from = -1;
  EXPECT_STREQ(WrittenMove(&fake), "");
}

}  // namespace
