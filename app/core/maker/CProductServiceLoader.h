#pragma once
// Loads the product service library ("libtwproduct.so" in the program's
// parts folder) with its configuration file ("product.json" in its data
// folder). Without
// the library the program runs with a service that answers empty texts and
// "0": no server, no usage reports.
#include <memory>
#include <string>

#include "platform/maker/ProductServiceApi.h"

namespace tw::core {

class CProductServiceLoader {
 public:
  CProductServiceLoader() = default;
  CProductServiceLoader(const CProductServiceLoader&) = delete;
  CProductServiceLoader& operator=(const CProductServiceLoader&) = delete;
  ~CProductServiceLoader();

  // False when the library or its exports are missing; the built-in empty
  // service is used then.
  bool Load(const std::string& libraryFolder, const std::string& configPath);
  IProductService& Service();

 private:
  void Unload();

  void* module = nullptr;
  IProductService* loaded = nullptr;
  DestroyProductServiceFn destroy = nullptr;
  std::unique_ptr<IProductService> fallback;
};

// The process-wide service, loaded from the program's folder on first use.
IProductService& GetProductService();
// Replaces the process-wide service by the library and configuration given
// (start-up and tests); false when the library could not be loaded. The
// service it replaces, and its library, stay until the process ends: a
// reference from GetProductService never dangles.
bool LoadProductService(const std::string& libraryFolder, const std::string& configPath);

}  // namespace tw::core
