// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Threads on POSIX systems, with a stack of the size the search needs.
#include "platform/thread.h"

#include <pthread.h>

#include <new>

namespace {

// pthread_create passes a single pointer, so the function and its argument travel together on the
// heap.
struct Start {
  void (*work)(void*);
  void* argument;
};

// The new thread frees the block, so StartThread must not touch it once creation has succeeded.
void* Run(void* start) {
  const Start s = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  s.work(s.argument);
  return nullptr;
}

}  // namespace

bool StartThread(ThreadHandle* handle, void (*work)(void*), void* argument) {
  handle->system = nullptr;
  Start* start = new (std::nothrow) Start{work, argument};
  pthread_t* thread = new (std::nothrow) pthread_t;
  pthread_attr_t attributes;
  bool started = false;
  if (start != nullptr && thread != nullptr && pthread_attr_init(&attributes) == 0) {
    started = pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES) == 0 &&
              pthread_create(thread, &attributes, Run, start) == 0;
    pthread_attr_destroy(&attributes);
  }
  // No thread runs here, so both blocks are still ours; deleting a null one is harmless.
  if (!started) {
    delete start;
    delete thread;
    return false;
  }
  handle->system = thread;
  return true;
}

void JoinThread(ThreadHandle* handle) {
  if (handle->system == nullptr) return;
  pthread_t* thread = static_cast<pthread_t*>(handle->system);
  // Blocks until the work returns; emptying the handle afterwards makes a second join return at
  // once.
  pthread_join(*thread, nullptr);
  delete thread;
  handle->system = nullptr;
}
