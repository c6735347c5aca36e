#include "board/utility.h"

#include <bit>

#include "board/bits.h"

u32 POP_COUNT[65536];

namespace {
// A 32-bit linear congruential generator whose high bits give the 15-bit draws: the same
// sequence for the same seed on every machine.
u32 random_state = 1;
}  // namespace

void SeedRandom(u32 seed) { random_state = seed; }

u32 Random15() {
  random_state = random_state * 1103515245u + 12345u;
  return (random_state >> 16) & RANDOM_MAX;
}

u32 RandomU32() {
  const u32 r1 = Random15();
  const u32 r2 = Random15();
  return (r1 << 15) ^ r2;
}

u64 RandomU64() {
  const u64 r1 = Random15();
  const u64 r2 = Random15();
  const u64 r3 = Random15();
  const u64 r4 = Random15();
  const u64 r5 = Random15();
  return (r1 << 60) ^ (r2 << 45) ^ (r3 << 30) ^ (r4 << 15) ^ r5;
}

void InitializeUtility() {
  SeedRandom(5);
  // Assigned, not added: a second start-up in the same process must not double the counts.
  for (u32 i = 0; i < 65536; ++i) POP_COUNT[i] = static_cast<u32>(std::popcount(i));
}
