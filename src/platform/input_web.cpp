// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// In the browser there is no standard input: the page's worker hands in whole lines through
// olvenir_post_line, which queues their bytes here, and the line channel reads them as if they
// came from a pipe. With threads the engine runs on a thread of its own and waits on a
// condition; without them it runs on the worker's only thread and gives it back now and then
// (emscripten_sleep), so that the worker can take the next message while a search runs.
#include <emscripten.h>

#include <deque>

#include "platform/clock.h"
#include "platform/input.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <atomic>
#include <condition_variable>
#include <mutex>
#endif

namespace {

#ifdef __EMSCRIPTEN_PTHREADS__

std::mutex input_lock;
std::condition_variable input_arrived;
std::deque<char> input_bytes;  // guarded by input_lock
bool input_closed = false;     // guarded by input_lock
// Read by the search's polls without the lock: a stale zero only delays a look to the next poll.
std::atomic<size_t> bytes_waiting{0};

void Queue(const char* text, bool close) {
  {
    std::lock_guard<std::mutex> hold(input_lock);
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) input_bytes.push_back(*c);
    if (text != nullptr) input_bytes.push_back('\n');
    input_closed = input_closed || close;
    bytes_waiting.store(input_bytes.size() + (input_closed ? 1 : 0), std::memory_order_release);
  }
  input_arrived.notify_one();
}

#else

// The worker's thread waits this long between two looks at an empty queue while no search runs.
constexpr int IDLE_REST_MILLISECONDS = 5;
// A search hands the thread back to the worker's message handling at least this often.
constexpr u64 SEARCH_YIELD_MILLISECONDS = 20;

std::deque<char> input_bytes;
bool input_closed = false;
u64 last_yield = 0;

void Queue(const char* text, bool close) {
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) input_bytes.push_back(*c);
  if (text != nullptr) input_bytes.push_back('\n');
  input_closed = input_closed || close;
}

#endif

}  // namespace

// Called by the worker's script with one line (without its line end), and at the end of the
// session; the engine then reads to the end of what was queued and quits.
extern "C" EMSCRIPTEN_KEEPALIVE void olvenir_post_line(const char* text) { Queue(text, false); }
extern "C" EMSCRIPTEN_KEEPALIVE void olvenir_close_input() { Queue(nullptr, true); }

#ifdef __EMSCRIPTEN_PTHREADS__

bool IsInputWaiting() { return bytes_waiting.load(std::memory_order_acquire) > 0; }

bool ReadInputByte(char* byte) {
  std::unique_lock<std::mutex> hold(input_lock);
  input_arrived.wait(hold, [] { return !input_bytes.empty() || input_closed; });
  if (input_bytes.empty()) return false;
  *byte = input_bytes.front();
  input_bytes.pop_front();
  bytes_waiting.store(input_bytes.size() + (input_closed ? 1 : 0), std::memory_order_release);
  return true;
}

#else

bool IsInputWaiting() {
  const u64 now = MonotonicMilliseconds();
  if (now - last_yield >= SEARCH_YIELD_MILLISECONDS) {
    emscripten_sleep(0);
    last_yield = MonotonicMilliseconds();
  }
  return !input_bytes.empty() || input_closed;
}

bool ReadInputByte(char* byte) {
  while (input_bytes.empty() && !input_closed) emscripten_sleep(IDLE_REST_MILLISECONDS);
  last_yield = MonotonicMilliseconds();
  if (input_bytes.empty()) return false;
  *byte = input_bytes.front();
  input_bytes.pop_front();
  return true;
}

#endif

// Nothing but the worker's messages ever reaches the engine.
bool DetachStandardInput() { return true; }
