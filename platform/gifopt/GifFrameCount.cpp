/*
 * Walks a GIF's block structure with stdio, skipping colour tables, extensions and image data by
 * their sizes, and counts image descriptors until the trailer. A short read, a wrong signature or
 * an unknown block introducer yields nullopt, so only a file that reaches its trailer gets a
 * count.
 */
#include "GifFrameCount.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace tw {
namespace {

struct CloseGifFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using GifFile = std::unique_ptr<std::FILE, CloseGifFile>;

bool ReadGifBytes(std::FILE* f, unsigned char* bytes, std::size_t n) { return std::fread(bytes, 1, n, f) == n; }

bool SkipGifBytes(std::FILE* f, long n) {
  unsigned char buffer[256];
  while (n > 0) {
    const auto part = static_cast<std::size_t>(n < 256 ? n : 256);
    if (!ReadGifBytes(f, buffer, part)) return false;
    n -= static_cast<long>(part);
  }
  return true;
}

// A colour table of 2^(bits+1) entries when the flag in `packed` is set.
bool SkipColourTable(std::FILE* f, unsigned char packed) {
  // The low three bits give the table size: a value of 7 means 2 << 7 = 256 entries of 3 bytes,
  // 768 bytes in all.
  return (packed & 0x80) == 0 || SkipGifBytes(f, 3L * (2L << (packed & 7)));
}

// Data sub-blocks up to and with the empty one.
bool SkipSubBlocks(std::FILE* f) {
  for (;;) {
    unsigned char size = 0;
    if (!ReadGifBytes(f, &size, 1)) return false;
    if (size == 0) return true;
    if (!SkipGifBytes(f, size)) return false;
  }
}

}  // namespace

std::optional<int> WholeGifFrameCount(const std::string& path) {
  GifFile f(std::fopen(path.c_str(), "rbe"));
  if (!f) return std::nullopt;
  unsigned char head[13];
  // The 13 bytes are the signature and the logical screen descriptor; byte 10 holds the global
  // colour table flag and size.
  if (!ReadGifBytes(f.get(), head, sizeof head) ||
      (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0) ||
      !SkipColourTable(f.get(), head[10]))
    return std::nullopt;
  int frames = 0;
  for (;;) {
    unsigned char kind = 0;
    if (!ReadGifBytes(f.get(), &kind, 1)) return std::nullopt;
    // 0x3B is the trailer, 0x21 starts an extension and 0x2C an image descriptor.
    if (kind == 0x3B) return frames;
    if (kind == 0x21) {
      unsigned char label = 0;
      if (!ReadGifBytes(f.get(), &label, 1) || !SkipSubBlocks(f.get())) return std::nullopt;
    } else if (kind == 0x2C) {
      unsigned char descriptor[10];  // position and size, packed fields, code size
      // Byte 8 of the descriptor holds the local colour table flag, and the code size byte comes
      // after any local table.
      if (!ReadGifBytes(f.get(), descriptor, 9) || !SkipColourTable(f.get(), descriptor[8]) ||
          !ReadGifBytes(f.get(), descriptor + 9, 1) || !SkipSubBlocks(f.get()))
        return std::nullopt;
      ++frames;
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace tw
