/*
 * Opens the product library, creates its service through an exported factory, and destroys it
 * through the matching export on unload. When loading failed, Service hands out an empty service
 * made on first use instead. GetProductService makes the process-wide loader on its first call,
 * under a lock. LoadProductService loads a new loader outside the lock and then swaps it in. The
 * replaced loader goes to the retired list, where it stays alive.
 */
#include "app/core/maker/CProductServiceLoader.h"

#include <dlfcn.h>
#include <mutex>
#include <vector>

#include "app/core/maker/MakerLibraryPath.h"
#include "platform/base/InstallLayout.h"
#include "platform/base/DebugOutput.h"

namespace tw::core {

namespace {

// Used when no library service is loaded; its flag of "0" keeps usage reporting off.
class CEmptyProductService : public IProductService {
 public:
  std::wstring GetLatestVersion() override { return {}; }
  std::wstring GetLocalVersion() override { return {}; }
  std::wstring GetConfigValue(const std::wstring&) override { return {}; }
  std::wstring GetProductPageUrl() override { return {}; }
  std::wstring GetResultPageUrl() override { return {}; }
  std::wstring GetUsageReportFlag() override { return L"0"; }
  std::wstring GetVersionInfo() override { return {}; }
  std::wstring GetMachineCode() override { return {}; }
  std::wstring GetUserId() override { return {}; }
  void SendUsageEvent(const std::wstring&, const std::wstring&) override {}
};

std::mutex gServiceLock;
std::unique_ptr<CProductServiceLoader> gLoader;  // guarded by gServiceLock
// Services replaced by a later load. Callers hold references to a service
// without telling anyone, so a replaced one (and its library) stays until
// the process ends.
std::vector<std::unique_ptr<CProductServiceLoader>> gRetired;  // guarded by gServiceLock

}  // namespace

CProductServiceLoader::~CProductServiceLoader() { Unload(); }

void CProductServiceLoader::Unload() {
  // The object is destroyed through the library's own export and before dlclose, since its code
  // lives in that library.
  if (loaded != nullptr && destroy != nullptr) destroy(loaded);
  loaded = nullptr;
  destroy = nullptr;
  if (module != nullptr) ::dlclose(module);
  module = nullptr;
}

bool CProductServiceLoader::Load(const std::string& libraryFolder, const std::string& configPath) {
  Unload();
  module = ::dlopen(MakerLibraryPath(libraryFolder, "twproduct").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    if (const char* why = ::dlerror()) tw::OutputDebugText(std::string_view(why));
    return false;
  }
  auto create = reinterpret_cast<CreateProductServiceFn>(::dlsym(module, kCreateProductServiceExport));
  destroy = reinterpret_cast<DestroyProductServiceFn>(::dlsym(module, kDestroyProductServiceExport));
  // When either export is missing, loaded stays null, and the failure path below unloads the
  // module.
  if (create != nullptr && destroy != nullptr) loaded = create(configPath.c_str());
  if (loaded == nullptr) {
    Unload();
    return false;
  }
  return true;
}

IProductService& CProductServiceLoader::Service() {
  if (loaded != nullptr) return *loaded;
  // Made once per loader and then kept, so the returned reference stays valid.
  if (!fallback) fallback = std::make_unique<CEmptyProductService>();
  return *fallback;
}

IProductService& GetProductService() {
  std::lock_guard lock(gServiceLock);
  if (!gLoader) {
    gLoader = std::make_unique<CProductServiceLoader>();
    const std::string folder = PartsFolder();
    // A failed load still keeps the loader, so later calls get the empty service and do not retry.
    gLoader->Load(folder, tw::DataDir() + "/product.json");
  }
  return gLoader->Service();
}

bool LoadProductService(const std::string& libraryFolder, const std::string& configPath) {
  // The library is loaded before the lock is taken, so other callers are not blocked during
  // dlopen.
  auto loader = std::make_unique<CProductServiceLoader>();
  const bool ok = loader->Load(libraryFolder, configPath);
  std::lock_guard lock(gServiceLock);
  if (gLoader) gRetired.push_back(std::move(gLoader));
  gLoader = std::move(loader);
  return ok;
}

}  // namespace tw::core
