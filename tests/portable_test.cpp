/*
 * Checks the handling of PGN records at three stages: tags kept in a PgnGameInfo, tags and move
 * tokens written to a stream, and tags and moves read back from one. Tag tests start from a zeroed
 * record and stay in memory. Writing tests capture the output as a string, while reading tests put
 * their text in a temporary file and take one item per call until the reader returns false. The
 * tag reader fills a 1024-byte buffer, with the name at offset 0 and the value at offset 512; the
 * move reader is told its buffer's size.
 */
#include "records/portable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine/engine.h"
#include "records/notation.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

// Everything a writer puts into a stream, as text.
template <typename Write>
std::string WrittenText(Write write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  write(file);
  // open_memstream brings data and size up to date only on a flush or close, so the stream must be
  // closed before the text is copied. The buffer stays allocated after the close and has to be
  // freed here.
  std::fclose(file);
  std::string text(data, size);
  std::free(data);
  return text;
}

// A readable stream holding text; closed by the caller.
std::FILE* TextFile(const std::string& text) {
  std::FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  // The rewind puts reading back at the first byte, and C also requires a repositioning or flush
  // between writing and reading the same stream.
  std::rewind(file);
  return file;
}

// A newline ends a line rather than starting another: "a\nb\n" gives two lines, and so does
// "a\nb". An empty line in the middle is kept as an empty string.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  char word[1024];
  for (const char* p = text.c_str(); std::sscanf(p, "%1023s", word) == 1;) {
    // sscanf skips leading blanks but doesn't say how many, so the word is searched for again to
    // find where it ends. Only blanks precede it, so the first match is the word just read.
    p = std::strstr(p, word) + std::strlen(word);
    words.push_back(word);
  }
  return words;
}

PgnGameInfo EmptyInfo() {
  PgnGameInfo info;
  // Zeroing gives a tag_count of 0, so a test begins without tags, and an engine_color of 0, which
  // the correction test relies on as the side that needs no change.
  std::memset(&info, 0, sizeof info);
  return info;
}

}  // namespace

TEST(PgnTagsTest, KeepOrderOfFirstSettingAndReplaceInPlace) {
  PgnGameInfo info = EmptyInfo();
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "?");
  SetPgnTagValueByName(&info, "Result", "1-0");
  SetPgnTagValueByName(&info, "Black", "Fairy");
  // The setter returns the value now stored. Setting "Result" again must keep it in slot 0 and
  // leave the count at 2.
  EXPECT_STREQ(SetPgnTagValueByName(&info, "Result", "0-1"), "0-1");
  ASSERT_EQ(info.tag_count, 2);
  EXPECT_STREQ(info.tags[0].name, "Result");
  EXPECT_STREQ(info.tags[0].value, "0-1");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "Fairy");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "black"), "?");  // names are case-sensitive
}

TEST(PgnTagsTest, ThirtyThirdNameIsIgnoredButKnownNamesStillChange) {
  PgnGameInfo info = EmptyInfo();
  // T0 to T31 fill the 32 slots, so T32 finds no room and still reads as "?". A full table must
  // nevertheless accept a new value for T31.
  for (int i = 0; i < 33; ++i) SetPgnTagValueByName(&info, ("T" + std::to_string(i)).c_str(), "v");
  EXPECT_EQ(info.tag_count, MAX_PGN_TAGS);
  EXPECT_STREQ(GetPgnTagValueByName(&info, "T32"), "?");
  SetPgnTagValueByName(&info, "T31", "changed");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "T31"), "changed");
}

TEST(PgnTagsTest, OverlongNamesAndValuesAreCut) {
  PgnGameInfo info = EmptyInfo();
  const std::string name(700, 'N'), value(900, 'v');
  SetPgnTagValueByName(&info, name.c_str(), value.c_str());
  // 511 characters plus the terminating zero make 512 bytes, the same limit for names and values.
  EXPECT_EQ(std::string(info.tags[0].name), name.substr(0, 511));
  EXPECT_EQ(std::string(info.tags[0].value), value.substr(0, 511));
  // The lookup has to compare by the cut form: 700 characters never equal the stored 511, and a
  // second tag would be added.
  SetPgnTagValueByName(&info, name.c_str(), "short");  // the same (cut) name, not a second tag
  EXPECT_EQ(info.tag_count, 1);
}

TEST(PgnTagsTest, DefaultsAssumeTheEngineIsWhite) {
  PgnGameInfo info = EmptyInfo();
  DefaultPgnTagValues(&info);
  const char* names[] = {"Date", "Time", "White", "WhiteType", "BlackType"};
  ASSERT_EQ(info.tag_count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(info.tags[i].name, names[i]);
  // Date and time come from the clock, so only their form can be checked: yyyy.mm.dd, and a
  // 24-hour time from 00:00:00 to 23:59:59.
  EXPECT_TRUE(std::regex_match(info.tags[0].value, std::regex(R"(\d{4}\.\d{2}\.\d{2})"))) << info.tags[0].value;
  EXPECT_TRUE(std::regex_match(info.tags[1].value, std::regex(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d)"))) << info.tags[1].value;
  EXPECT_STREQ(info.tags[2].value, "Olvenir 1.0.3");
  EXPECT_STREQ(info.tags[3].value, "program");
  EXPECT_STREQ(info.tags[4].value, "human");
}

TEST(PgnTagsTest, CorrectionTurnsTheSidesWhenTheEngineWasBlack) {
  PgnGameInfo info = EmptyInfo();
  DefaultPgnTagValues(&info);
  SetPgnTagValueByName(&info, "Black", "Ann Other");
  SetPgnTagValueByName(&info, "WhiteElo", "2100");  // rating: the engine's, then the opponent's
  SetPgnTagValueByName(&info, "BlackElo", "1850");
  PgnGameInfo as_white = info;
  CorrectPgnTagValues(&as_white);
  // With the engine as White the defaults are already right, so correction must leave the whole
  // record byte for byte as it was, unused slots included.
  EXPECT_EQ(std::memcmp(&as_white, &info, sizeof info), 0);

  // Only the colour changes before the second correction. The names, ratings and types must then
  // all change sides together, so the engine's 2100 moves from WhiteElo to BlackElo.
  info.engine_color = BLACK;
  CorrectPgnTagValues(&info);
  EXPECT_STREQ(GetPgnTagValueByName(&info, "White"), "Ann Other");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "Olvenir 1.0.3");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "WhiteElo"), "1850");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "BlackElo"), "2100");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "WhiteType"), "human");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "BlackType"), "program");
}

TEST(PgnTagsTest, SwapWithAnUnsetTagLeavesAQuestionMark) {
  PgnGameInfo info = EmptyInfo();
  SetPgnTagValueByName(&info, "White", "W");
  SwapPgnTagValuesByNames(&info, "White", "Black");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "White"), "?");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "W");
  // Two tags remain: "Black" is added by the swap, while "White" stays in the table with "?" as
  // its value instead of being removed.
  EXPECT_EQ(info.tag_count, 2);
}

TEST(PgnTextTest, MoveNumbers) {
  const struct {
    int ply;
    const char* text;
  } cases[] = {{1, "1."}, {2, "1..."}, {3, "2."}, {24, "12..."}, {199, "100."}};
  // Ply p belongs to move (p + 1) / 2 in whole numbers: 24 gives 12 and 199 gives 100. Odd plies,
  // White's, take one dot and even plies three.
  for (const auto& c : cases) EXPECT_STREQ(WrittenMoveNumber(c.ply), c.text) << c.ply;
}

TEST(PgnTextTest, TagEscapesRoundTrip) {
  // The hard cases are a backslash before a quote and one at the very end, where an unescaped
  // backslash would swallow the closing quote.
  const char* values[] = {"plain", "say \"hi\"", "back\\slash", "\\\"", "ends in \\", ""};
  for (const char* value : values) {
    const std::string line = WrittenText([&](std::FILE* f) { WriteNextPgnTag(f, "Event", value); });
    // The written tag already ends its own line, so this extra newline forms the empty line that
    // ends the section.
    std::FILE* file = TextFile(line + "\n");
    char buffer[1024];
    ASSERT_TRUE(ReadNextPgnTag(file, buffer)) << line;
    EXPECT_STREQ(buffer, "Event");
    EXPECT_STREQ(buffer + 512, value) << line;
    EXPECT_FALSE(ReadNextPgnTag(file, buffer));  // the empty line ends the tags
    std::fclose(file);
  }
  // The exact text is checked too, since a writer and reader sharing the same wrong escape would
  // still pass the round trip.
  EXPECT_EQ(WrittenText([](std::FILE* f) { WriteNextPgnTag(f, "White", "a\"b\\c"); }), "[White \"a\\\"b\\\\c\"]\n");
}

TEST(PgnTextTest, TokenLinesStayBelowTheWidth) {
  const std::string text = WrittenText([](std::FILE* f) {
    // A null token writes nothing and starts a new list, so the line count doesn't depend on
    // earlier output.
    WriteNextPgnToken(f, 80, nullptr);
    for (int i = 1; i <= 60; ++i) {
      WriteNextPgnToken(f, 80, WrittenMoveNumber(2 * i - 1));
      WriteNextPgnToken(f, 80, i % 3 ? "Nbxd7+" : "O-O-O");
      WriteNextPgnToken(f, 80, "exd8=Q#");
    }
  });
  const auto lines = Lines(text);
  // The 180 tokens and their separators come to about 1110 characters, which needs at least 14
  // lines of 79. This makes sure that wrapping really took place.
  ASSERT_GT(lines.size(), 5u);
  for (const auto& line : lines) {
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
  }
  // A line is broken only where the next token would have reached the width.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(lines[i].size() + 1 + Words(lines[i + 1])[0].size(), 80u);
}

TEST(PgnTextTest, TokenAsLongAsTheWidthStandsOnItsOwnLine) {
  // A line must stay shorter than 6. "123456" reaches that even on an empty line, so a newline
  // comes first. "ab cd" has 5 characters and fits, but adding " e" would make 7.
  EXPECT_EQ(WrittenText([](std::FILE* f) {
              WriteNextPgnToken(f, 6, nullptr);
              WriteNextPgnToken(f, 6, "123456");
              WriteNextPgnToken(f, 6, "ab");
              WriteNextPgnToken(f, 6, "cd");
              WriteNextPgnToken(f, 6, "e");
            }),
            "\n123456\nab cd\ne");
  // A new list starts its count again.
  EXPECT_EQ(WrittenText([](std::FILE* f) {
              // If the count of 1 left by the final "e" above were carried over, "ab" would come
              // out with a blank in front.
              WriteNextPgnToken(f, 6, nullptr);
              WriteNextPgnToken(f, 6, "ab");
            }),
            "ab");
}

TEST(PgnReadTest, TagSectionEndsAtEmptyLineOrEndOfInput) {
  // Mixes both line endings: a carriage return must not end up in a value, and a line holding only
  // "\r\n" counts as empty.
  std::FILE* file = TextFile("[Event \"Club \\\"A\\\"\"]\r\n[Round \"3\"]\n\r\n1. e4 *\n");
  char buffer[1024];
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Event");
  EXPECT_STREQ(buffer + 512, "Club \"A\"");
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Round");
  EXPECT_STREQ(buffer + 512, "3");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  std::fclose(file);

  // A file that stops inside its tags must not keep a tag loop going.
  file = TextFile("[Event \"x\"]");
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer + 512, "x");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  // Asking again at the end of input must give false again.
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  std::fclose(file);
}

TEST(PgnReadTest, OverlongTagLinesAreCutAndTheRestSkipped) {
  const std::string value(3000, 'v');
  const std::string name(2000, 'N');
  // The Round value holds 601 backslashes. Taken in pairs they leave one over, which escapes the
  // closing quote, so the value never ends properly and only its length is checked.
  std::FILE* file = TextFile("[Annotator \"" + value + "\"]\n[" + name + " \"x\"]\n[Round \"\\" + std::string(600, '\\') +
                             "\"]\n[Site \"here\"]\n\n");
  // Guard bytes around the buffer catch any write beyond its 1024 bytes.
  char guarded[1024 + 64];
  std::memset(guarded, '#', sizeof guarded);
  // The 64 spare bytes are split evenly, leaving 32 guard bytes on each side of the buffer.
  char* buffer = guarded + 32;
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Annotator");
  const std::string cut(buffer + 512);
  // Where exactly the value is cut is left open: it must fit its 512-byte half and be a prefix of
  // the original.
  EXPECT_LE(cut.size(), 511u);
  EXPECT_EQ(cut, value.substr(0, cut.size()));
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_LE(std::strlen(buffer), 511u);
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Round");
  EXPECT_LE(std::strlen(buffer + 512), 511u);
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));  // the line after each long one is read whole
  EXPECT_STREQ(buffer, "Site");
  EXPECT_STREQ(buffer + 512, "here");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(guarded[i], '#');
  for (int i = 32 + 1024; i < static_cast<int>(sizeof guarded); ++i) EXPECT_EQ(guarded[i], '#');
  std::fclose(file);
}

TEST(PgnReadTest, MovesSkipNumbersAndStopAtResults) {
  std::FILE* file = TextFile("1. e4 e5 2.Nf3 12... Nc6\n\t3. 4. Bb5 1/2-1/2 rest\n");
  char buffer[32];
  std::vector<std::string> moves;
  while (ReadNextPgnMove(file, buffer, sizeof buffer)) moves.push_back(buffer);
  // "2.Nf3" does not end in "." and is a token of its own; only one number is skipped.
  EXPECT_EQ(moves, (std::vector<std::string>{"e4", "e5", "2.Nf3", "Nc6", "4.", "Bb5"}));
  // On a false return the buffer still holds the result token, so the caller can tell which result
  // ended the moves.
  EXPECT_STREQ(buffer, "1/2-1/2");
  // The result's line is left to the caller from the blank after the token.
  EXPECT_EQ(std::fgetc(file), ' ');
  std::fclose(file);

  for (const char* result : {"1-0", "0-1", "*", "1/2-1/2"}) {
    file = TextFile(std::string("e4 ") + result + "\n");
    EXPECT_TRUE(ReadNextPgnMove(file, buffer, sizeof buffer));
    EXPECT_FALSE(ReadNextPgnMove(file, buffer, sizeof buffer)) << result;
    std::fclose(file);
  }
  file = TextFile("e4 \n  \n");
  EXPECT_TRUE(ReadNextPgnMove(file, buffer, sizeof buffer));
  EXPECT_FALSE(ReadNextPgnMove(file, buffer, sizeof buffer));  // end of input
  // An empty buffer tells the end of input apart from a result, as both return false.
  EXPECT_STREQ(buffer, "");
  std::fclose(file);
}

TEST(PgnReadTest, OverlongTokensAreCutAndTheRestSkipped) {
  std::FILE* file = TextFile("Nbxd7+!! 1/2-1/2x 1/2-1/2\n");
  char guarded[4 + 16];
  std::memset(guarded, '#', sizeof guarded);
  // Indexes 8 to 11 are the reader's 4 bytes, with 8 guard bytes before and 8 after. Size 4
  // includes the terminating zero, so "Nbxd7+!!" is cut to "Nbx".
  char* buffer = guarded + 8;
  ASSERT_TRUE(ReadNextPgnMove(file, buffer, 4));
  EXPECT_STREQ(buffer, "Nbx");
  ASSERT_TRUE(ReadNextPgnMove(file, buffer, 4));  // a longer token is no result, even cut
  EXPECT_STREQ(buffer, "1/2");
  EXPECT_FALSE(ReadNextPgnMove(file, buffer, 4));  // the whole token decides, not the cut one
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guarded[i], '#');
  for (int i = 12; i < static_cast<int>(sizeof guarded); ++i) EXPECT_EQ(guarded[i], '#');
  std::fclose(file);
}
