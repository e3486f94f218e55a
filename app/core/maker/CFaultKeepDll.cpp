/*
 * Opens the crash-catching library by absolute path, looks up one export and calls it to get the
 * interface object. Load releases any earlier state first. Unload closes the handle and clears all
 * three pointers, and the destructor calls it. A failed step returns early and leaves the fields
 * it already set until the next Release.
 */
#include "app/core/maker/CFaultKeepDll.h"

#include <dlfcn.h>

#include "app/core/maker/MakerLibraryPath.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/DebugOutput.h"
#include "platform/maker/FaultKeepApi.h"

namespace tw::core {

namespace {

bool Fail(const wchar_t* text) {
  GetUserPrompt()->ShowMessageBox(text, L"提示");
  return false;
}

}  // namespace

// An empty folder falls back to the parts folder.
CFaultKeepDll::CFaultKeepDll(std::string folder) : libraryFolder(folder.empty() ? PartsFolder() : std::move(folder)) {}

CFaultKeepDll::~CFaultKeepDll() { Unload(); }

bool CFaultKeepDll::Release() {
  Unload();
  return true;
}

bool CFaultKeepDll::Load() {
  Release();
  // The library's signal handlers must outlive any unload, so it stays mapped.
  module = ::dlopen(MakerLibraryPath(libraryFolder, "faultkeep").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) {
    if (const char* why = ::dlerror()) tw::OutputDebugText(std::string_view(why));
    return Fail(L"无法加载DLL,faultkeep.dll");
  }
  exportFunction = ::dlsym(module, kFaultKeepExport);
  if (exportFunction == nullptr) return Fail(L"无法获取导出函数,getBLLDumpCatchMgrExportInterface");
  exportInterface = reinterpret_cast<GetDumpCatchMgrExportInterfaceFn>(exportFunction)();
  if (exportInterface == nullptr) return Fail(L"函数返回空,getBLLDumpCatchMgrExportInterface");
  return true;
}

bool CFaultKeepDll::FreeModule() {
  if (module == nullptr) return true;
  // The handle is dropped even when dlclose fails, so a second call returns true.
  const bool freed = ::dlclose(module) == 0;
  module = nullptr;
  return freed;
}

void CFaultKeepDll::Reset() {
  module = nullptr;
  exportFunction = nullptr;
  exportInterface = nullptr;
}

// Reset clears the pointers whatever FreeModule returned.
void CFaultKeepDll::Unload() {
  FreeModule();
  Reset();
}

}  // namespace tw::core
