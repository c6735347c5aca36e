// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The table of options against what the real binary announces and answers in both protocols:
// every option of the table with its kind, range and default, every bad value refused with
// each protocol's message, and every flag of the table in the help.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <regex>
#include <string>
#include <vector>

#include "engine/options.h"
#include "support/engine_process.h"
#include "support/xboard_session.h"

namespace {

using Lines = std::vector<std::string>;

// An option as a protocol announced it: its kind, the default and the range or choices, in one
// common form ("spin 1 1 256", "combo classic|strong", "check 1").
using Announced = std::map<std::string, std::string>;

// The words must match those the engine prints, since the announced kind is compared with them.
const char* KindName(OptionKind kind) {
  switch (kind) {
    case OptionKind::CHECK: return "check";
    case OptionKind::SPIN: return "spin";
    case OptionKind::COMBO: return "combo";
    case OptionKind::BUTTON: return "button";
    case OptionKind::STRING: return "string";
  }
  return "";
}

Announced ReadUciOptions(const Lines& lines) {
  Announced found;
  // The name is matched lazily up to the first " type ", so it may contain blanks. The default is
  // a single word and may be empty.
  const std::regex option("option name (.+?) type (\\w+)(?: default (\\S*))?(?: min (-?\\d+) max (-?\\d+))?((?: var \\S+)*)");
  for (const std::string& line : lines) {
    std::smatch m;
    // Skips the other lines of the handshake. An option line of an unexpected shape is skipped too
    // and later shows up as a missing name.
    if (!std::regex_match(line, m, option)) continue;
    std::string value = m[2].str();
    std::string def = m[3].str();
    // UCI writes true and false where xboard writes 1 and 0, so they are brought to the xboard
    // form.
    if (def == "true") def = "1";
    if (def == "false") def = "0";
    if (m[2] == "check" || m[2] == "spin") value += " " + def;
    if (m[2] == "spin") value += " " + m[4].str() + " " + m[5].str();
    // " var classic var strong" becomes "|classic|strong" and follows the default, giving "combo
    // classic|classic|strong".
    if (m[2] == "combo") value += " " + def + std::regex_replace(m[6].str(), std::regex(" var "), "|");
    found[m[1]] = value;
  }
  return found;
}

Announced ReadXboardOptions(const Lines& lines) {
  Announced found;
  const std::regex option("feature option=\"(.+?) -(\\w+) ?(.*)\"");
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, option)) continue;
    std::string value = m[2].str();
    if (m[2] == "combo") {
      // The marked choice is the default, the first when none is marked.
      std::string choices, chosen;
      const std::string listed = m[3].str();
      const std::regex separator(" /// ");
      // The index -1 asks for the pieces between the separators rather than the separators
      // themselves.
      for (std::sregex_token_iterator it(listed.begin(), listed.end(), separator, -1), end; it != end; ++it) {
        std::string choice = *it;
        // The first choice is kept for the time being, and a later star replaces it: "classic ///
        // *strong" gives "combo strong|classic|strong".
        if (choice[0] == '*') chosen = choice = choice.substr(1);
        if (chosen.empty()) chosen = choice;
        choices += "|" + choice;
      }
      value += " " + chosen + choices;
    } else if (!m[3].str().empty()) {
      value += " " + m[3].str();
    }
    found[m[1]] = value;
  }
  return found;
}

// Collects what comes between "uci" and "uciok" and leaves the engine running for the caller. If
// the output ends early, the lines read so far are returned.
Lines UciHandshake(EngineProcess* engine) {
  engine->Start({OLVENIR_BINARY, "--hash-size", "4", "--no-book"}, MakeTempDir());
  engine->Send("uci");
  Lines lines;
  std::string line;
  while (engine->ReadLine(&line) && line != "uciok") lines.push_back(line);
  return lines;
}

Lines XboardFeatures(EngineProcess* engine) {
  engine->Start({OLVENIR_BINARY, "--hash-size", "4", "--no-book"}, MakeTempDir());
  engine->Send("xboard");
  engine->Send("protover 2");
  Lines lines;
  std::string line;
  while (engine->ReadLine(&line) && line != "feature done=1") lines.push_back(line);
  return lines;
}

// Answers to the lines, up to the reply to a ping or to isready.
Lines UciAnswers(EngineProcess* engine, const Lines& commands) {
  for (const std::string& command : commands) engine->Send(command);
  // The reply to isready marks the end of the answers, so a command that prints nothing gives an
  // empty list instead of a wait.
  engine->Send("isready");
  Lines lines;
  std::string line;
  while (engine->ReadLine(&line) && line != "readyok") lines.push_back(line);
  return lines;
}

// Values no option of the kind takes: outside the range, beside a number, not a choice.
Lines BadValues(const OptionDef& option, bool uci) {
  switch (option.kind) {
    // What is good in one protocol is bad in the other: UCI refuses "1" and xboard refuses "true".
    case OptionKind::CHECK: return uci ? Lines{"maybe", "1"} : Lines{"2", "true", ""};
    case OptionKind::SPIN:
      // For a range of 1 to 256 these are 0, 257, "1x" and the empty value.
      return {std::to_string(option.min - 1), std::to_string(option.max + 1), std::to_string(option.min) + "x", ""};
    case OptionKind::COMBO: return {"nonesuch", ""};
    case OptionKind::BUTTON:
    case OptionKind::STRING: return {};
  }
  return {};
}

// Walks the table once and looks up each option in what both protocols announced. Counting the
// hits then shows that neither announced anything beyond the table.
TEST(OptionsTest, EveryOptionIsAnnouncedWithTheTablesKindRangeAndTheSameDefault) {
  EngineProcess uci_engine, xboard_engine;
  const Announced uci = ReadUciOptions(UciHandshake(&uci_engine));
  const Announced xboard = ReadXboardOptions(XboardFeatures(&xboard_engine));
  size_t in_uci = 0, in_xboard = 0;
  for (i32 i = 0; i < OptionCount(); i++) {
    const OptionDef& option = OptionAt(i);
    const std::string kind = KindName(option.kind);
    // The tuples hold pointers, so the count raised in the loop is in_uci or in_xboard itself.
    for (const auto& [protocol, announced, count] :
         {std::tuple{IN_UCI, &uci, &in_uci}, std::tuple{IN_XBOARD, &xboard, &in_xboard}}) {
      if ((option.protocols & protocol) == 0) continue;
      ++*count;
      // Must come before at(), which would throw for a missing name.
      ASSERT_TRUE(announced->count(option.name)) << option.name << (protocol == IN_UCI ? " in UCI" : " in xboard");
      const std::string& value = announced->at(option.name);
      EXPECT_EQ(value.substr(0, kind.size()), kind) << option.name;
      if (option.kind == OptionKind::SPIN) {
        // The range follows the default, so " 1 256" is looked for inside "spin 1 1 256".
        EXPECT_NE(value.find(" " + std::to_string(option.min) + " " + std::to_string(option.max)), std::string::npos)
            << option.name << ": " << value;
      }
    }
    if (option.protocols == IN_BOTH) {
      // Comparing the whole text also compares the defaults, which the checks above do not.
      EXPECT_EQ(uci.at(option.name), xboard.at(option.name)) << option.name;
    }
  }
  // Nothing is announced that the table does not hold.
  EXPECT_EQ(uci.size(), in_uci);
  EXPECT_EQ(xboard.size(), in_xboard);
  EXPECT_EQ(uci.at("Search"), "combo classic|classic|strong");
}

// One engine per protocol takes all the bad values in turn. Each must bring exactly one line, so
// an extra message fails as surely as a missing one.
TEST(OptionsTest, EveryBadValueIsRefusedInBothProtocols) {
  EngineProcess uci, xboard;
  UciHandshake(&uci);
  ASSERT_TRUE(StartXboardEngine(&xboard, {"--no-book"}, MakeTempDir()));
  // Takes any earlier output, so the first comparison sees only the answer to its own command.
  XboardAnswers(&xboard);
  for (i32 i = 0; i < OptionCount(); i++) {
    const OptionDef& option = OptionAt(i);
    if ((option.protocols & IN_UCI) != 0) {
      for (const std::string& bad : BadValues(option, true)) {
        const std::string sent = std::string("setoption name ") + option.name + " value " + bad;
        EXPECT_EQ(UciAnswers(&uci, {sent}), Lines{std::string("info string option ") + option.name + ": value '" + bad + "' refused"})
            << sent;
      }
    }
    if ((option.protocols & IN_XBOARD) != 0) {
      for (const std::string& bad : BadValues(option, false)) {
        const std::string sent = std::string("option ") + option.name + "=" + bad;
        xboard.Send(sent);
        // The xboard message repeats the whole command, unlike the UCI one, which names the option
        // and the value.
        EXPECT_EQ(XboardAnswers(&xboard), Lines{"Error (invalid option value): " + sent});
      }
    }
  }
  EXPECT_EQ(UciAnswers(&uci, {"setoption name Colour value red"}), Lines{"info string unknown option Colour"});
  xboard.Send("option Colour=red");
  EXPECT_EQ(XboardAnswers(&xboard), Lines{"Error (unknown option): option Colour=red"});
}

TEST(OptionsTest, TheHelpListsEveryFlagOfTheTableAndBadSearchNamesAreRefused) {
  const RunResult help = RunProgram({OLVENIR_BINARY, "--help"});
  for (i32 i = 0; i < OptionCount(); i++) {
    const OptionDef& option = OptionAt(i);
    if (option.flag != nullptr) {
      // The blanks around the flag make it match as a whole word, so "--hash" would not be found
      // in "--hash-size".
      EXPECT_NE(help.out.find(std::string("  ") + option.flag + " "), std::string::npos) << option.flag;
    }
  }
  const RunResult bad = RunProgram({OLVENIR_BINARY, "--search", "nonesuch"}, "", MakeTempDir());
  EXPECT_EQ(bad.status, 1);
  // The name and value were passed as two arguments, but the message shows them joined by "=".
  EXPECT_EQ(bad.err, "olvenir: invalid option value (\"--search=nonesuch\")\n");
}

}  // namespace
