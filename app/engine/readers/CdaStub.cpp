/*
 * Parses a ".cda" stub by reading its first 44 bytes and taking each field from a fixed
 * little-endian offset. HasCdaTags compares the three tags with constants packed the same way.
 */
#include "app/engine/readers/CdaStub.h"

#include "app/engine/readers/SAFileStream.h"

namespace tw::engine {

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Packs four characters in the same order as Le32 reads them, so the comparison matches the bytes
// in file order; the terminator is ignored.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint8_t>(t[0]) | (uint32_t{static_cast<uint8_t>(t[1])} << 8) |
         (uint32_t{static_cast<uint8_t>(t[2])} << 16) | (uint32_t{static_cast<uint8_t>(t[3])} << 24);
}

}  // namespace

bool CdaStub::Read(const std::string& path) {
  SAFileStream file;
  uint8_t b[44];
  // A file shorter than 44 bytes, or not a regular file, fails here.
  if (!file.Open(path, SAFileStream::kBinary) || !file.Read(b, sizeof b)) return false;
  riff_tag = Le32(b);
  cdda_tag = Le32(b + 8);
  fmt_tag = Le32(b + 12);
  version = Le16(b + 20);
  track_number = Le16(b + 22);
  volume_serial = Le32(b + 24);
  start_sector = Le32(b + 28);
  length_sectors = Le32(b + 32);
  for (int i = 0; i < 3; ++i) {
    start_msf[i] = b[36 + i];
    length_msf[i] = b[40 + i];
  }
  return true;
}

bool CdaStub::HasCdaTags() const {
  return riff_tag == Tag("RIFF") && cdda_tag == Tag("CDDA") && fmt_tag == Tag("fmt ");
}

}  // namespace tw::engine
