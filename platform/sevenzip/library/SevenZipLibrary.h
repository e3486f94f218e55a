#pragma once
// The 7-Zip library, loaded once per process from /usr/lib/p7zip/7z.so and
// kept until exit. This is the only place that opens it or looks up its
// symbols; everything else reaches the library through this object.
#include <cstdint>
#include <string>

#include "platform/sevenzip/library/ComPtr.h"
#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

class SevenZipLibrary {
 public:
  // Loads on first use (thread-safe); throws ArchiveError when the library or
  // one of its entry points is missing. A failed load is tried again on the
  // next call.
  static const SevenZipLibrary& Instance();

  // A new handler object of the format id for reading or writing; throws
  // ArchiveError(UnsupportedFormat) when the library has none.
  ComPtr<abi::IInArchive> CreateInArchive(std::uint8_t formatId) const;
  ComPtr<abi::IOutArchive> CreateOutArchive(std::uint8_t formatId) const;

  // Strings and variants handed to or received from the library go only
  // through its own allocator.
  abi::BSTR AllocString(const std::wstring& text) const;
  void FreeString(abi::BSTR text) const;
  void ClearVariant(abi::PROPVARIANT& value) const;

  SevenZipLibrary(const SevenZipLibrary&) = delete;
  SevenZipLibrary& operator=(const SevenZipLibrary&) = delete;

 private:
  SevenZipLibrary() = default;
  void Load();

  void* handle_ = nullptr;
  abi::CreateObjectFunc createObject_ = nullptr;
  abi::SysAllocStringFunc sysAllocString_ = nullptr;
  abi::SysFreeStringFunc sysFreeString_ = nullptr;
  abi::VariantClearFunc variantClear_ = nullptr;
};

}  // namespace tw::sevenzip
