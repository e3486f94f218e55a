#include "app/engine/probe/MediaInfoLibrary.h"

#include "platform/base/DebugOutput.h"

#include <dlfcn.h>
#include <locale.h>

#include <cstddef>
#include <mutex>

namespace tw::engine {

namespace {

// The library's C interface, wide-character form.
using NewFn = void* (*)();
using OpenFn = size_t (*)(void*, const wchar_t*);
using GetFn = const wchar_t* (*)(void*, int, size_t, const wchar_t*, int, int);
using CloseFn = void (*)(void*);
using DeleteFn = void (*)(void*);

constexpr int kInfoText = 1;
constexpr int kInfoName = 0;

struct Api {
  NewFn create = nullptr;
  OpenFn open = nullptr;
  GetFn get = nullptr;
  CloseFn close = nullptr;
  DeleteFn destroy = nullptr;
  bool usable = false;
};

const Api& LoadApi() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept for the life of the process.
    void* handle = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      tw::OutputDebugText(L"MediaInfo library not available");
      return;
    }
    api.create = reinterpret_cast<NewFn>(dlsym(handle, "MediaInfo_New"));
    api.open = reinterpret_cast<OpenFn>(dlsym(handle, "MediaInfo_Open"));
    api.get = reinterpret_cast<GetFn>(dlsym(handle, "MediaInfo_Get"));
    api.close = reinterpret_cast<CloseFn>(dlsym(handle, "MediaInfo_Close"));
    api.destroy = reinterpret_cast<DeleteFn>(dlsym(handle, "MediaInfo_Delete"));
    api.usable = api.create && api.open && api.get && api.close && api.destroy;
  });
  return api;
}

// Makes the calling thread's character conversion UTF-8 for its lifetime,
// leaving the process locale and other threads alone.
class Utf8ConversionScope {
public:
  Utf8ConversionScope() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (utf8_) previous_ = uselocale(utf8_);
  }
  ~Utf8ConversionScope() {
    if (!utf8_) return;
    uselocale(previous_);
    freelocale(utf8_);
  }
  Utf8ConversionScope(const Utf8ConversionScope&) = delete;
  Utf8ConversionScope& operator=(const Utf8ConversionScope&) = delete;

private:
  locale_t utf8_;
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

namespace MediaInfoLibrary {

std::wstring Query(const std::wstring& path, StreamKind kind, const std::wstring& parameter) {
  const Api& api = LoadApi();
  if (!api.usable) return std::wstring();
  // The library turns the wide path into bytes with the C library's
  // character conversion, which in a process still in the "C" locale cannot
  // spell a non-ASCII name. This thread converts as UTF-8 while it asks.
  const Utf8ConversionScope utf8;
  void* handle = api.create();
  if (!handle) return std::wstring();
  std::wstring result;
  if (api.open(handle, path.c_str()) != 0) {
    const wchar_t* text = api.get(handle, kind, 0, parameter.c_str(), kInfoText, kInfoName);
    if (text) result = text;
    api.close(handle);
  }
  api.destroy(handle);
  return result;
}

}  // namespace MediaInfoLibrary

}  // namespace tw::engine
