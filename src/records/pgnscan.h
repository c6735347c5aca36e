// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The scanning rules of the PGN readers, written once for any character source: the stdio
// readers of pgn.h and the buffered game-collection reader share them, so both cut and
// skip exactly alike. A source offers int Get() (EOF at the end) and void Unget(int c).
#pragma once
#include <cctype>
#include <cstring>
#include "board/types.h"

inline constexpr i32 PGN_TAG_TEXT_SIZE = 512;  // tag name or value, with its terminating zero

// One token of move text: its first size - 1 characters go to the caller's buffer, while
// the whole token decides what it is (a cut move number or result is still one).
struct PgnToken {
  i64 length;  // wide: a collection may hold a single token of gigabytes
  char last;
  char head[8];  // the first characters, enough for the longest result token
};

// White space as the "C" locale has it, which the engine never leaves; inline, since every
// byte of a collection passes through it.
inline bool IsPgnSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool IsPgnResultText(const char* token) {
  return std::strcmp(token, "1-0") == 0 || std::strcmp(token, "0-1") == 0 || std::strcmp(token, "1/2-1/2") == 0 ||
         std::strcmp(token, "*") == 0;
}

inline bool IsPgnMoveNumber(const PgnToken* token) {
  return std::isdigit(static_cast<unsigned char>(token->head[0])) && token->last == '.';
}

// Every result starts with "1", "0" or "*", and no move does: most tokens need no comparison.
inline bool IsPgnResultToken(const PgnToken* token) {
  const char first = token->head[0];
  return (first == '1' || first == '0' || first == '*') && token->length < static_cast<i64>(sizeof token->head) &&
         IsPgnResultText(token->head);
}

// Reads one line into line (at most size - 1 characters, the end of line not included);
// the rest of an over-long line is skipped. False at the end of the input.
template <class Source>
bool ScanPgnLine(Source* in, char* line, i32 size) {
  i32 length = 0;
  int c = in->Get();
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    if (length < size - 1) line[length++] = static_cast<char>(c);
    c = in->Get();
  }
  line[length] = '\0';
  return true;
}

// False at the end of the input, where no token is left.
template <class Source>
bool ScanPgnToken(Source* in, char* buffer, i32 size, PgnToken* token) {
  constexpr i64 HEAD_SIZE = sizeof token->head;
  buffer[0] = '\0';
  int c = in->Get();
  while (c != EOF && IsPgnSpace(c)) c = in->Get();
  if (c == EOF) return false;
  token->length = 0;
  for (; c != EOF && !IsPgnSpace(c); c = in->Get()) {
    if (token->length < size - 1) buffer[token->length] = static_cast<char>(c);
    if (token->length < HEAD_SIZE - 1) token->head[token->length] = static_cast<char>(c);
    token->last = static_cast<char>(c);
    ++token->length;
  }
  // The white space after the token stays in the input, as a scanf-style reader leaves it, so a
  // caller that skips the rest of the result token's line skips that line and no more.
  if (c != EOF) in->Unget(c);
  buffer[token->length < size - 1 ? token->length : size - 1] = '\0';
  token->head[token->length < HEAD_SIZE - 1 ? token->length : HEAD_SIZE - 1] = '\0';
  return true;
}

// Splits a tag line into name and value (buffer as for ReadNextPgnTag); false for the blank
// line that ends the tags.
bool SplitPgnTagLine(const char* line, char* buffer);

template <class Source>
bool ScanPgnTag(Source* in, char* buffer) {
  buffer[0] = '\0';
  buffer[PGN_TAG_TEXT_SIZE] = '\0';
  char line[PGN_TAG_TEXT_SIZE];
  // The end of the input ends the tag section too, so a reader looping until the empty
  // line cannot spin forever on a file that stops inside its tags.
  return ScanPgnLine(in, line, PGN_TAG_TEXT_SIZE) && SplitPgnTagLine(line, buffer);
}

template <class Source>
bool ScanPgnMove(Source* in, char* buffer, i32 size) {
  if (size <= 0) return false;
  PgnToken token;
  if (!ScanPgnToken(in, buffer, size, &token)) return false;
  if (IsPgnMoveNumber(&token) && !ScanPgnToken(in, buffer, size, &token)) return false;
  return !IsPgnResultToken(&token);
}
