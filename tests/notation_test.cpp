#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "records/notation.h"
#include "support/engine_setup.h"

namespace {

constexpr char START[] = "";
constexpr char PROMOTION[] = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
constexpr char CASTLING_WHITE[] = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr char CASTLING_BLACK[] = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr char TWO_KNIGHTS[] = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr char PINNED_KNIGHT[] = "4k3/8/8/8/8/5N2/8/KN5r w - - 0 1";
constexpr char THREE_ROOKS[] = "4k3/8/8/R7/8/8/8/R4RK1 w - - 0 1";
constexpr char EN_PASSANT[] = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";

std::string Coordinate(const Move& move) {
  engine_state.use_san = 0;
  return WrittenMove(&move);
}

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

TEST(NotationTest, ReadsEveryNotationAndRefusesWhatIsNoLegalMove) {
  for (const ReadCase& c : READ_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
    ASSERT_TRUE(SetUpPosition(c.fen));
    u8 before[64];
    std::memcpy(before, position, sizeof before);
    const u64 key = zobrist_key;
    Move move;
    const bool read = ParseMove(c.text, &move);
    EXPECT_EQ(std::memcmp(before, position, sizeof before), 0);
    EXPECT_EQ(zobrist_key, key);
    if (c.expected == nullptr) {
      EXPECT_FALSE(read);
    } else {
      ASSERT_TRUE(read);
      EXPECT_EQ(Coordinate(move), c.expected);
    }
  }
}

struct WriteCase {
  const char* fen;
  const char* move;  // coordinate text
  const char* san;
  const char* coordinate;
};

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
    std::memcpy(before, position, sizeof before);
    const u64 key = zobrist_key;
    engine_state.use_san = 1;
    const char* san = WrittenMove(&move);
    engine_state.use_san = 0;
    const char* coordinate = WrittenMove(&move);
    // The two forms live in buffers of their own: writing one leaves the other intact.
    EXPECT_STREQ(san, c.san);
    EXPECT_STREQ(coordinate, c.coordinate);
    EXPECT_EQ(std::memcmp(before, position, sizeof before), 0);
    EXPECT_EQ(zobrist_key, key);
    // What is written is read back as the same move.
    Move again;
    ASSERT_TRUE(ParseMove(c.san, &again));
    EXPECT_EQ(std::memcmp(&again, &move, offsetof(Move, padding)), 0);
  }
  engine_state.use_san = 0;
}

TEST(NotationTest, CharacterConversions) {
  const char letters[] = "PNKBRQ";
  for (const char* p = letters; *p; p++) {
    EXPECT_EQ(CharByPiece(PieceByChar(*p)), *p);
    EXPECT_EQ(PieceByChar(static_cast<char>(*p - 'A' + 'a')), PieceByChar(*p));
  }
  EXPECT_EQ(PieceByChar('X'), 0);
  EXPECT_EQ(CharByPiece(4), 'z');
  EXPECT_TRUE(IsInCan("z9a0"));
  EXPECT_FALSE(IsInCan("e2e"));
  EXPECT_FALSE(IsInCan("E2e4"));
  Move fake{};
  fake.from = -1;
  EXPECT_STREQ(WrittenMove(&fake), "");
}

}  // namespace
