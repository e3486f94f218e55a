/*
 * Names an archive type from a file's bytes, in three stages that stop at the first hit. The first
 * eight bytes form one big-endian number, compared with the keys_ table on the leading eight
 * bytes, then seven, and so on down to two. Fixed-offset signatures are read next, then a marker
 * at kIsoDescriptor, refined by a scan of later sectors. The names returned are those
 * FormatFromTypeName maps. Detect reads only regular files and hands their stream to DetectStream.
 */
#include "app/archive/CArchiveTypeDetector.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/base/TextCodec.h"

namespace tw::archive {

namespace {

// One row: the type it names and the bytes expected at that offset.
struct OffsetSignature {
  const wchar_t* type;
  std::streamoff offset;
  std::size_t length;
  const char* bytes;
};

// Consulted in this order, only when no key matched.
const OffsetSignature kArchiveSignatureOffsets[] = {
    {L"Lzh", 2, 3, "-lh"},
    {L"Ntfs", 3, 8, "NTFS    "},
    {L"Nsis", 8, 8, "Nullsoft"},
    {L"CramFS", 16, 8, "Compress"},
    {L"VDI", 64, 4, "\x7F\x10\xDA\xBE"},
    {L"Tar", 257, 5, "ustar"},
    {L"GPT", 512, 8, "EFI PART"},
    {L"Fat", 510, 2, "\x55\xAA"},
    {L"Hfs", 1024, 2, "BD"},
    {L"Hfs", 1024, 4, "H+\x00\x04"},
    {L"Hfs", 1024, 4, "HX\x00\x05"},
    {L"Ext", 1080, 2, "\x53\xEF"},
};

constexpr std::streamoff kIsoDescriptor = 32769;
constexpr std::streamoff kUdfFirst = 34817;
constexpr std::streamoff kUdfEnd = 65537;
constexpr std::streamoff kSectorSize = 2048;

// Places the bytes from the top down and zero-fills the rest: {0x50, 0x4B} gives
// 0x504B000000000000, the form DetectStream compares with.
std::uint64_t Pack(std::initializer_list<unsigned> bytes) {
  std::uint64_t value = 0;
  int shift = 56;
  for (unsigned b : bytes) {
    value |= static_cast<std::uint64_t>(b & 0xFF) << shift;
    shift -= 8;
  }
  return value;
}

// Reads exactly n bytes at an offset; a stream that failed once stays failed.
bool ReadAt(std::istream& stream, std::streamoff offset, char* out, std::size_t n) {
  // A failure from an earlier read, such as one past the end, makes every later read here fail.
  if (!stream) return false;
  stream.seekg(offset);
  stream.read(out, static_cast<std::streamsize>(n));
  return static_cast<bool>(stream);
}

}  // namespace

// Key order matters only between equal keys; between different lengths the longest match wins,
// because DetectStream tries longer prefixes first.
CArchiveTypeDetector::CArchiveTypeDetector()
    : keys_{
          {Pack({0x52, 0x61, 0x72, 0x21, 0x1A, 0x07}), L"Rar"},
          {Pack({0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01}), L"Rar5"},
          {Pack({0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}), L"7Zip"},
          {Pack({0x42, 0x5A, 0x68}), L"BZip2"},
          {Pack({0x1F, 0x8B, 0x08}), L"GZip"},
          {Pack({0x4D, 0x53, 0x57, 0x49, 0x4D}), L"Wim"},
          {Pack({0xFD, 0x37, 0x7A, 0x58, 0x5A}), L"Xz"},
          {Pack({0x50, 0x4B}), L"Zip"},
          {Pack({0x45, 0x52}), L"APM"},
          {Pack({0x60, 0xEA}), L"Arj"},
          {Pack({0x4D, 0x53, 0x43, 0x46}), L"Cab"},
          {Pack({0x49, 0x54, 0x53, 0x46, 0x03}), L"Chm"},
          {Pack({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), L"Compound"},
          {Pack({0xC7, 0x71}), L"Cpio"},
          {Pack({0x71, 0xC7}), L"Cpio"},
          {Pack({0x30, 0x37, 0x30, 0x37, 0x30}), L"Cpio"},
          {Pack({0x21, 0x3C, 0x61, 0x72, 0x63, 0x68, 0x3E}), L"Deb"},
          {Pack({0x7F, 0x45, 0x4C, 0x46}), L"Elf"},
          {Pack({0x4D, 0x5A}), L"Pe"},
          {Pack({0x46, 0x4C, 0x56, 0x01}), L"Flv"},
          {Pack({0x5D}), L"Lzma"},
          {Pack({0x01, 0x5D}), L"Lzma86"},
          {Pack({0xCE, 0xFA, 0xED, 0xFE}), L"Macho"},
          {Pack({0xCF, 0xFA, 0xED, 0xFE}), L"Macho"},
          {Pack({0xFE, 0xED, 0xFA, 0xCE}), L"Macho"},
          {Pack({0xFE, 0xED, 0xFA, 0xCF}), L"Macho"},
          {Pack({0xCA, 0xFE, 0xBA, 0xBE}), L"Mub"},
          {Pack({0xB9, 0xFA, 0xF1, 0x0E}), L"Mub"},
          {Pack({0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33}), L"Mslz"},
          {Pack({0x8F, 0xAF, 0xAC, 0x84}), L"Ppmd"},
          {Pack({0x51, 0x46, 0x49, 0xFB}), L"QCow"},
          {Pack({0xED, 0xAB, 0xEE, 0xDB}), L"Rpm"},
          {Pack({0x73, 0x71, 0x73, 0x68}), L"SquashFS"},
          {Pack({0x68, 0x73, 0x71, 0x73}), L"SquashFS"},
          {Pack({0x73, 0x68, 0x73, 0x71}), L"SquashFS"},
          {Pack({0x71, 0x73, 0x68, 0x73}), L"SquashFS"},
          {Pack({0x46, 0x57, 0x53}), L"Swf"},
          {Pack({0x43, 0x57, 0x53}), L"Swfc"},
          {Pack({0x5A, 0x57, 0x53}), L"Swfc"},
          {Pack({0x56, 0x5A}), L"TE"},
          {Pack({0x4B, 0x44, 0x4D}), L"VMDK"},
          {Pack({0x3C, 0x3C, 0x3C, 0x20}), L"VDI"},
          {Pack({0x63, 0x6F, 0x6E, 0x65, 0x63, 0x74, 0x69, 0x78}), L"Vhd"},
          {Pack({0x78, 0x61, 0x72, 0x21, 0x00, 0x1C}), L"Xar"},
          {Pack({0x1F, 0x9D}), L"Z"},
          {Pack({0x1F, 0xA0}), L"Z"},
          {Pack({0x43, 0x72, 0x32, 0x34}), L"Crx"},
          {Pack({0x28, 0xB5, 0x2F, 0xFD}), L"Zstd"},
          {Pack({0x4C, 0x5A, 0x49, 0x50, 0x01}), L"Lzip"},
      } {}

bool CArchiveTypeDetector::Detect(const std::wstring& path, std::wstring& typeName) const {
  typeName.clear();
  // Only a regular file is read: a FIFO named like an archive would block the
  // open for ever, so the name is opened without blocking and the stream
  // reads that very file through its descriptor.
  const int fd = open(tw::WideToUtf8Lossy(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  std::ifstream stream;
  // The stream gets its own descriptor, so closing fd next leaves it readable.
  if (regular) stream.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
  close(fd);
  // Anything but a regular file, or a stream that fails to open, yields false with an empty name.
  if (!regular || !stream) return false;
  return DetectStream(stream, typeName);
}

bool CArchiveTypeDetector::DetectStream(std::istream& stream, std::wstring& typeName) const {
  typeName.clear();
  // A file shorter than 8 bytes is read as if zero bytes followed it.
  unsigned char head[8] = {};
  stream.seekg(0);
  stream.read(reinterpret_cast<char*>(head), sizeof head);
  std::uint64_t value = 0;
  // Big-endian: the first byte lands in the top eight bits, matching Pack.
  for (unsigned char b : head) value = (value << 8) | b;

  // Stops at the first n where some key matches, so a longer key beats a shorter one sharing its
  // start.
  for (int n = 8; n >= 2 && typeName.empty(); --n) {
    // For n below 8 the mask keeps the top n bytes: n = 2 keeps 0xFFFF000000000000 of the value.
    const std::uint64_t masked = n == 8 ? value : value & ~(~std::uint64_t{0} >> (8 * n));
    for (const Key& key : keys_) {
      if (key.value == masked) {
        typeName = key.type;
        break;
      }
    }
  }

  if (typeName.empty()) {
    char buffer[8];
    // Rows are tried in table order; the first whose bytes match names the type.
    for (const OffsetSignature& row : kArchiveSignatureOffsets) {
      if (ReadAt(stream, row.offset, buffer, row.length) && std::memcmp(buffer, row.bytes, row.length) == 0) {
        typeName = row.type;
        break;
      }
    }
  }

  if (typeName.empty()) {
    char buffer[5];
    // This marker alone gives Iso; the loop below can change it to Udf.
    if (ReadAt(stream, kIsoDescriptor, buffer, 5) && std::memcmp(buffer, "CD001", 5) == 0) {
      typeName = L"Iso";
      // Checks 15 offsets spaced by kSectorSize, from 34817 to 63489.
      for (std::streamoff offset = kUdfFirst; offset < kUdfEnd; offset += kSectorSize) {
        if (ReadAt(stream, offset, buffer, 4) && std::memcmp(buffer, "NSR0", 4) == 0) {
          typeName = L"Udf";
          break;
        }
      }
    }
  }
  // clear() drops any failure a short read left, so the caller gets the stream back at offset 0.
  stream.clear();
  stream.seekg(0);
  return !typeName.empty();
}

}  // namespace tw::archive
