// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Threads with a stack of their own size: the search's helpers need far more than the 2 MB
// that some systems give a new thread (a frame of the full search holds a whole move list).
// Owns no state; the caller keeps the handle until it joins the thread.
#pragma once
#include <cstddef>

inline constexpr size_t THREAD_STACK_BYTES = size_t{8} << 20;

struct ThreadHandle {
  void* system;  // the system's handle, nullptr when no thread runs
};

// Runs work(argument) in a new thread with a THREAD_STACK_BYTES stack; false when the system
// refuses (the handle stays empty).
bool StartThread(ThreadHandle* handle, void (*work)(void*), void* argument);
// Waits for the thread to end and empties the handle; an empty handle is left alone.
void JoinThread(ThreadHandle* handle);
