/*
 * Owns one PROPVARIANT and keeps it either all-zero with type VT_EMPTY or holding a value the
 * library may need to release. Every setter and Out() clear first, so a variant can be reused
 * without leaking an earlier string. Each reader returns nullopt unless the stored type matches
 * what it reads.
 */
#include "platform/sevenzip/library/PropVariant.h"

#include <cstring>

#include "platform/sevenzip/library/LibraryText.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"

namespace tw::sevenzip {

PropVariant::PropVariant() { std::memset(&value_, 0, sizeof value_); }

PropVariant::~PropVariant() { Clear(); }

void PropVariant::Clear() {
  // An empty variant skips the library, so destroying a PropVariant that was never filled does not
  // load it.
  if (value_.vt != abi::VT_EMPTY) SevenZipLibrary::Instance().ClearVariant(value_);
  std::memset(&value_, 0, sizeof value_);
}

abi::PROPVARIANT* PropVariant::Out() {
  Clear();
  return &value_;
}

std::optional<std::wstring> PropVariant::String() const {
  if (value_.vt != abi::VT_BSTR) return std::nullopt;
  // A BSTR type with a null pointer reads as an empty string, not nullopt.
  return value_.bstrVal ? FromLibraryText(value_.bstrVal) : std::wstring();
}

std::optional<std::uint64_t> PropVariant::UInt() const {
  switch (value_.vt) {
    case abi::VT_UI1: return value_.bVal;
    case abi::VT_UI2: return value_.uiVal;
    case abi::VT_UI4:
    case abi::VT_UINT: return value_.ulVal;
    case abi::VT_UI8: return value_.uhVal;
    // Negative signed values give nullopt rather than wrapping to huge unsigned ones.
    case abi::VT_I2: return value_.iVal < 0 ? std::nullopt : std::optional<std::uint64_t>(value_.iVal);
    case abi::VT_I4:
    case abi::VT_INT: return value_.lVal < 0 ? std::nullopt : std::optional<std::uint64_t>(value_.lVal);
    case abi::VT_I8: return value_.hVal < 0 ? std::nullopt : std::optional<std::uint64_t>(value_.hVal);
    default: return std::nullopt;
  }
}

std::optional<bool> PropVariant::Bool() const {
  if (value_.vt != abi::VT_BOOL) return std::nullopt;
  // Any nonzero word counts as true, not only kVariantTrue.
  return value_.boolVal != abi::kVariantFalse;
}

std::optional<abi::FILETIME> PropVariant::FileTime() const {
  if (value_.vt != abi::VT_FILETIME) return std::nullopt;
  return value_.filetime;
}

void PropVariant::SetString(const std::wstring& text) {
  Clear();
  value_.bstrVal = SevenZipLibrary::Instance().AllocString(text);
  // If allocation fails the type stays VT_EMPTY, so a null pointer is never marked as a BSTR.
  if (value_.bstrVal) value_.vt = abi::VT_BSTR;
}

void PropVariant::SetBool(bool value) {
  Clear();
  value_.vt = abi::VT_BOOL;
  value_.boolVal = value ? abi::kVariantTrue : abi::kVariantFalse;
}

void PropVariant::SetUInt32(std::uint32_t value) {
  Clear();
  value_.vt = abi::VT_UI4;
  value_.ulVal = value;
}

void PropVariant::SetUInt64(std::uint64_t value) {
  Clear();
  value_.vt = abi::VT_UI8;
  value_.uhVal = value;
}

void PropVariant::SetFileTime(abi::FILETIME value) {
  Clear();
  value_.vt = abi::VT_FILETIME;
  value_.filetime = value;
}

void PropVariant::DetachTo(abi::PROPVARIANT* target) {
  *target = value_;
  // Zeroing hands the value over: this object's destructor then has nothing to clear. The target's
  // previous content is overwritten without being cleared.
  std::memset(&value_, 0, sizeof value_);
}

}  // namespace tw::sevenzip
