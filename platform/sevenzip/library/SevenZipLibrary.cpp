/*
 * Loads the shared library once, looks up its four entry points and wraps them: handler creation
 * by format id, string allocation with text conversion, and variant clearing. All other code
 * reaches these through the object Instance() returns, which lives until static destruction at
 * process exit.
 */
#include "platform/sevenzip/library/SevenZipLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/library/LibraryText.h"

namespace tw::sevenzip {

namespace {
constexpr const char* kLibraryPath = "/usr/lib/p7zip/7z.so";

template <class F>
F Symbol(void* handle, const char* name) {
  // Casts dlsym's void* to the function type; a missing symbol gives null, which Load checks for.
  return reinterpret_cast<F>(dlsym(handle, name));
}
}  // namespace

const SevenZipLibrary& SevenZipLibrary::Instance() {
  static std::mutex lock;
  static std::unique_ptr<SevenZipLibrary> instance;
  std::lock_guard guard(lock);
  if (!instance) {
    // The new object is stored only after Load succeeds. If Load throws, fresh frees it, instance
    // stays null, and the next call tries again under the same lock.
    std::unique_ptr<SevenZipLibrary> fresh(new SevenZipLibrary());
    fresh->Load();
    instance = std::move(fresh);
  }
  return *instance;
}

void SevenZipLibrary::Load() {
  // RTLD_LOCAL keeps the library's many exported C++ symbols out of the
  // global scope; our own are hidden, so neither side interposes on the other.
  handle_ = dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    OutputDebugText(std::string("7-Zip library: ") + (why ? why : "dlopen failed") + "\n");
    throw ArchiveError(ErrorCode::LibraryLoadFailed);
  }
  createObject_ = Symbol<abi::CreateObjectFunc>(handle_, "CreateObject");
  sysAllocString_ = Symbol<abi::SysAllocStringFunc>(handle_, "SysAllocString");
  sysFreeString_ = Symbol<abi::SysFreeStringFunc>(handle_, "SysFreeString");
  variantClear_ = Symbol<abi::VariantClearFunc>(handle_, "VariantClear");
  if (!createObject_ || !sysAllocString_ || !sysFreeString_ || !variantClear_) {
    // The handle stays open: nothing of the library was handed out, and a
    // process keeps at most this one failed handle.
    throw ArchiveError(ErrorCode::CreateObjectMissing);
  }
}

ComPtr<abi::IInArchive> SevenZipLibrary::CreateInArchive(std::uint8_t formatId) const {
  const abi::GUID classId = abi::HandlerClassId(formatId);
  ComPtr<abi::IInArchive> archive;
  // A failing HRESULT and a success that hands back no object both count as an unsupported format.
  if (createObject_(&classId, &abi::IInArchive::kIid, reinterpret_cast<void**>(archive.Receive())) != abi::kOk ||
      !archive)
    throw ArchiveError(ErrorCode::UnsupportedFormat);
  return archive;
}

ComPtr<abi::IOutArchive> SevenZipLibrary::CreateOutArchive(std::uint8_t formatId) const {
  const abi::GUID classId = abi::HandlerClassId(formatId);
  ComPtr<abi::IOutArchive> archive;
  if (createObject_(&classId, &abi::IOutArchive::kIid, reinterpret_cast<void**>(archive.Receive())) != abi::kOk ||
      !archive)
    throw ArchiveError(ErrorCode::UnsupportedFormat);
  return archive;
}

abi::BSTR SevenZipLibrary::AllocString(const std::wstring& text) const {
  // The text is converted to the library's UTF-16 first; a null result means allocation failed and
  // is left for the caller to check.
  return sysAllocString_(ToLibraryText(text).c_str());
}

void SevenZipLibrary::FreeString(abi::BSTR text) const {
  if (text) sysFreeString_(text);
}

void SevenZipLibrary::ClearVariant(abi::PROPVARIANT& value) const {
  // If VariantClear fails, the type is still set to empty so nothing tries to clear the value
  // again.
  if (variantClear_(&value) != abi::kOk) value.vt = abi::VT_EMPTY;
}

}  // namespace tw::sevenzip
