/*
 * Opens the library once per object and resolves the four exports named in kAdvertiseExports into
 * typed pointers. It hands out a manager made by the first export. The destructor gives that
 * manager back through the third export before dlclose, because the pointers point into the
 * library.
 */
#include "app/core/maker/CBLLAdvertiseMgrLoader.h"

#include <cstdlib>
#include <dlfcn.h>

#include "app/core/maker/MakerLibraryPath.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/DebugOutput.h"

namespace tw::core {

// An empty folder means PartsFolder() is searched.
CBLLAdvertiseMgrLoader::CBLLAdvertiseMgrLoader(std::string folder)
    : libraryFolder(folder.empty() ? PartsFolder() : std::move(folder)) {}

CBLLAdvertiseMgrLoader::~CBLLAdvertiseMgrLoader() {
  if (manager != nullptr && releaseManager != nullptr) releaseManager(manager);
  manager = nullptr;
  if (module != nullptr) ::dlclose(module);
}

CBLLAdvertiseMgrLoader::Result CBLLAdvertiseMgrLoader::Load() {
  // A second Load reuses the open module and looks the exports up again.
  if (module == nullptr) {
    // With RTLD_NOW an unresolved dependency fails here rather than on a later call; RTLD_LOCAL
    // keeps the library's symbols out of lookups by libraries loaded later.
    module = ::dlopen(MakerLibraryPath(libraryFolder, "adv").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      if (const char* why = ::dlerror()) tw::OutputDebugText(std::string_view(why));
      return Result::LibraryMissing;
    }
  }
  void* exports[4] = {};
  for (int i = 0; i < 4; ++i) {
    exports[i] = ::dlsym(module, kAdvertiseExports[i]);
    // On a missing export no member pointer is set, and the module stays open until the
    // destructor.
    if (exports[i] == nullptr) return Result::ExportMissing;
  }
  getManager = reinterpret_cast<GetAdvertiseMgrFn>(exports[0]);
  getManager2 = reinterpret_cast<GetAdvertiseMgrFn>(exports[1]);
  releaseManager = reinterpret_cast<ReleaseAdvertiseMgrFn>(exports[2]);
  releaseManager2 = reinterpret_cast<ReleaseAdvertiseMgrFn>(exports[3]);
  return Result::Loaded;
}

void CBLLAdvertiseMgrLoader::LoadOrExit() {
  const Result result = Load();
  if (result == Result::Loaded) return;
  const wchar_t* text = result == Result::LibraryMissing ? L"error:can't load adv,please reinstall"
                                                         : L"error:can't get adv function,,please reinstall";
  GetUserPrompt()->ShowMessageBox(TrText(text), TrText(L"提示"));
  std::exit(0);
}

IBLLAdvertiseMgr* CBLLAdvertiseMgrLoader::GetManager() {
  // Null until Load succeeds. A null result from the export is requested again on the next call.
  if (manager == nullptr && getManager != nullptr) manager = getManager();
  return manager;
}

}  // namespace tw::core
