#pragma once
// Names an archive's type from its content: a signature at the start of the
// file (longest matching prefix wins), else a signature at a fixed offset,
// else the optical-disc volume descriptors.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tw::archive {

class CArchiveTypeDetector {
 public:
  CArchiveTypeDetector();

  // Opens the file for reading and probes it; false when no type was named
  // (the output is then empty).
  bool Detect(const std::wstring& path, std::wstring& typeName) const;
  // Probes an open stream; the read position ends at 0.
  bool DetectStream(std::istream& stream, std::wstring& typeName) const;

 private:
  struct Key {
    std::uint64_t value;  // first byte most significant, zero-padded
    const wchar_t* type;
  };
  std::vector<Key> keys_;
};

}  // namespace tw::archive
