#pragma once
// A PROPVARIANT that is cleared through the library when it goes away, with
// readers for the value kinds the archive handlers return and setters for
// the ones we hand over.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sevenzip/library/SevenZipAbi.h"

namespace tw::sevenzip {

class PropVariant {
 public:
  PropVariant();
  ~PropVariant();
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;

  abi::PROPVARIANT* Out();  // cleared, ready to be filled by the library
  const abi::PROPVARIANT& Raw() const { return value_; }
  bool IsEmpty() const { return value_.vt == abi::VT_EMPTY; }

  std::optional<std::wstring> String() const;
  std::optional<std::uint64_t> UInt() const;  // any integer kind
  std::optional<bool> Bool() const;
  std::optional<abi::FILETIME> FileTime() const;

  void SetString(const std::wstring& text);
  void SetBool(bool value);
  void SetUInt32(std::uint32_t value);
  void SetUInt64(std::uint64_t value);
  void SetFileTime(abi::FILETIME value);
  void Clear();

  // Moves the value into a variant owned by the library (an out-parameter).
  void DetachTo(abi::PROPVARIANT* target);

 private:
  abi::PROPVARIANT value_;
};

}  // namespace tw::sevenzip
