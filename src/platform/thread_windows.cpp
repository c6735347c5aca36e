// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Threads on Windows, with a stack of the size the search needs.
#include "platform/thread.h"

#include <windows.h>

#include <new>

namespace {

struct Start {
  void (*work)(void*);
  void* argument;
};

DWORD WINAPI Run(LPVOID start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.work(s.argument);
  return 0;
}

}  // namespace

// The size is the stack's reserve, as the linker's default of 2 MB would be.
bool StartThread(ThreadHandle* handle, void (*work)(void*), void* argument) {
  handle->system = nullptr;
  Start* start = new (std::nothrow) Start{work, argument};
  if (start == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, THREAD_STACK_BYTES, Run, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    // Run will not get to free the block, so it is freed here.
    delete start;
    return false;
  }
  handle->system = thread;
  return true;
}

void JoinThread(ThreadHandle* handle) {
  if (handle->system == nullptr) return;
  WaitForSingleObject(static_cast<HANDLE>(handle->system), INFINITE);
  // Closing a handle neither stops a thread nor waits for it, so the wait has to come first.
  CloseHandle(static_cast<HANDLE>(handle->system));
  handle->system = nullptr;
}
