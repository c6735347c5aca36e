// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Makes the count files of the profile's training run the same from run to run: the one kind
// of counter that holds addresses, the OR of the addresses a memory copy or fill was given
// (GCC reads only the alignment it shows, its lowest set bit), is cut to that alignment and at
// most 16 bytes, the most the compiler's copies can use. Every other counter is kept as it is.
// A file in a layout this does not know is left alone, with a message: the build still works,
// only its bytes may then vary.
//   pgo-profile FILE.gcda...
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t GCDA_MAGIC = 0x67636461;  // "gcda"
constexpr std::size_t HEADER_WORDS = 4;            // magic, version, stamp, checksum
constexpr std::uint32_t TAG_END = 0;                // the file's last word
constexpr std::uint32_t TAG_IOR = 0x01ad0000;      // the OR of the addresses
constexpr std::uint32_t TAG_FUNCTION = 0x01000000;
constexpr std::uint32_t TAG_OBJECT_SUMMARY = 0xa1000000;
constexpr std::uint32_t TAG_COUNTER_FIRST = 0x01a10000;
constexpr std::uint32_t TAG_COUNTER_LAST = 0x01af0000;
constexpr std::uint32_t TAG_COUNTER_STEP = 0x00020000;
constexpr std::uint64_t MOST_ALIGNMENT = 16;

bool ReadWords(const char* path, std::vector<std::uint32_t>* words) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint32_t word;
  while (std::fread(&word, sizeof word, 1, file) == 1) words->push_back(word);
  const bool whole = std::feof(file) && !std::ferror(file);
  std::fclose(file);
  return whole;
}

bool WriteWords(const char* path, const std::vector<std::uint32_t>& words) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(words.data(), sizeof words[0], words.size(), file) == words.size();
  return std::fclose(file) == 0 && written;
}

bool IsKnownTag(std::uint32_t tag) {
  if (tag == TAG_FUNCTION || tag == TAG_OBJECT_SUMMARY) return true;
  return tag >= TAG_COUNTER_FIRST && tag <= TAG_COUNTER_LAST && (tag - TAG_COUNTER_FIRST) % TAG_COUNTER_STEP == 0;
}

std::uint64_t Alignment(std::uint64_t addresses) {
  const std::uint64_t lowest = addresses & (~addresses + 1);
  return lowest < MOST_ALIGNMENT ? lowest : MOST_ALIGNMENT;
}

// Walks the records (tag, length in bytes, data; a negative length stands for that many bytes
// of zero counters and has no data) up to the closing zero word, and rewrites the OR counters in place. False, and nothing
// changed, when the words do not make whole records of known kinds.
bool Canonicalize(std::vector<std::uint32_t>* words) {
  std::vector<std::uint32_t> out = *words;
  if (out.size() < HEADER_WORDS || out[0] != GCDA_MAGIC) return false;
  std::size_t at = HEADER_WORDS;
  while (at < out.size()) {
    if (at + 1 == out.size() && out[at] == TAG_END) break;
    if (at + 2 > out.size()) return false;
    const std::uint32_t tag = out[at];
    const std::int32_t length = static_cast<std::int32_t>(out[at + 1]);
    at += 2;
    if (!IsKnownTag(tag)) return false;
    if (length < 0) continue;
    if (length % 4 != 0 || at + length / 4 > out.size()) return false;
    if (tag == TAG_IOR) {
      if (length % 8 != 0) return false;
      for (std::size_t i = at; i < at + length / 4; i += 2) {
        const std::uint64_t value = Alignment(out[i] | static_cast<std::uint64_t>(out[i + 1]) << 32);
        out[i] = static_cast<std::uint32_t>(value);
        out[i + 1] = static_cast<std::uint32_t>(value >> 32);
      }
    }
    at += length / 4;
  }
  *words = out;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::uint32_t> words;
    if (!ReadWords(argv[i], &words)) {
      std::fprintf(stderr, "pgo-profile: cannot read %s\n", argv[i]);
      status = 1;
    } else if (!Canonicalize(&words)) {
      std::fprintf(stderr, "pgo-profile: %s is in a layout this does not know; left as it is\n", argv[i]);
    } else if (!WriteWords(argv[i], words)) {
      std::fprintf(stderr, "pgo-profile: cannot write %s\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
