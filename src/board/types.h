// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Fixed-width names, piece encoding and the engine-wide limits that every module shares.
// No state lives here: only constants that the position, the moves and the records agree on.
#pragma once
#include <cstdint>

using u8 = std::uint8_t;
using i8 = std::int8_t;
using u16 = std::uint16_t;
using i16 = std::int16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// Piece byte: bits 0-2 type, bit 3 moved flag, bit 6 white, bit 7 black.
inline constexpr u8 EMPTY = 0;
inline constexpr u8 PAWN = 1;
inline constexpr u8 KNIGHT = 2;
inline constexpr u8 KING = 3;
inline constexpr u8 BISHOP = 5;
inline constexpr u8 ROOK = 6;
inline constexpr u8 QUEEN = 7;
inline constexpr u8 TYPE_MASK = 7;
inline constexpr u8 MOVED_FLAG = 8;
inline constexpr u8 WHITE_BIT = 0x40;
inline constexpr u8 BLACK_BIT = 0x80;
inline constexpr u8 COLOR_MASK = 0xC0;

inline constexpr char ENGINE_NAME[] = "Olvenir";
inline constexpr char ENGINE_VERSION[] = "1.0.3";

inline constexpr i32 WHITE = 0;
inline constexpr i32 BLACK = 1;

inline constexpr i32 MAX_MOVES = 512;          // room of every move list
inline constexpr i32 HISTORY_SIZE = 4096;      // entries of the game's state history
inline constexpr i32 KEY_HISTORY_BEFORE = 32;  // key-history entries that lie before ply 0
// Highest index the key history may be written at (zobrist_ply_number stays below it).
inline constexpr i32 KEY_HISTORY_PLIES = HISTORY_SIZE - KEY_HISTORY_BEFORE;  // 4064
// Deepest ply a search may reach above the game's plies: the full search hands over at
// most 96 plies deep, and quiescence can add no more captures than there are pieces.
inline constexpr i32 MAX_SEARCH_PLIES = 128;
// Search depths and plies are counted in quarter plies, so that an extension may be less than
// a ply.
inline constexpr i32 ONE_PLY = 4;

inline constexpr i32 MATE_BOUND = 997999;      // |score| above this is a mate score
inline constexpr i32 KING_CAPTURE = 1000000;   // side that can take the king at ply p scores this − p
inline constexpr i32 NO_SCORE = 2000000;       // table miss or stopped search, never a score

constexpr i32 TypeOf(u8 piece) { return piece & TYPE_MASK; }
constexpr i32 ColorOf(u8 piece) { return piece >> 7; }
constexpr i32 FileOf(i32 square) { return square & 7; }
constexpr i32 RankOf(i32 square) { return square >> 3; }
