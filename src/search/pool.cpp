// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The engine's search object, made once and freed at the end, and the node sums over its threads.
#include "search/pool.h"

#include <new>

namespace {
SearchPool* engine_search = nullptr;  // written at start-up and at the end only
}  // namespace

SearchPool::SearchPool() {
  main.pool = this;
  main.tables = &tables;
}

SearchPool::~SearchPool() {
  for (Helper& h : helpers) {
    if (h.thread == nullptr) continue;
    FreeOwnQuiescenceTable(&h.thread->own_quiescence);
    delete h.thread;
  }
}

void MakeEngineSearch() {
  if (engine_search == nullptr) engine_search = new SearchPool;
}

void EndEngineSearch() {
  delete engine_search;
  engine_search = nullptr;
}

SearchPool& EngineSearch() { return *engine_search; }

bool HasEngineSearch() { return engine_search != nullptr; }

void SetSearchFrontEnd(const SearchFrontEnd* front_end) { EngineSearch().front_end = front_end; }

bool HelperThreads::Start(void (*work)(void*), void* argument) {
  if (running_ == MAX_SEARCH_THREADS || !StartThread(&handles_[running_], work, argument)) return false;
  running_++;
  return true;
}

void HelperThreads::JoinAll() {
  for (i32 k = 0; k < running_; k++) JoinThread(&handles_[k]);
  running_ = 0;
}

static u64 HelperNodes(const SearchPool& pool) {
  const i32 running = pool.running_helpers.load(std::memory_order_acquire);
  u64 nodes = 0;
  for (i32 k = 0; k < running; k++) nodes += pool.helpers[k].thread->published_nodes.load(std::memory_order_relaxed);
  return nodes;
}

u64 PoolNodes(const SearchPool& pool) { return pool.main.info.nodes + HelperNodes(pool); }

u64 PublishedNodes(const SearchPool& pool) {
  return pool.main.published_nodes.load(std::memory_order_relaxed) + HelperNodes(pool);
}
