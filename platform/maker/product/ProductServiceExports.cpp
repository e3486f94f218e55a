// The library's two exports.
#include <curl/curl.h>
#include <new>

#include "platform/maker/product/CProductService.h"

// Sets up libcurl's global state first; a null path becomes empty, and a failed allocation returns
// null.
extern "C" __attribute__((visibility("default"))) IProductService* CreateProductService(const char* configPath) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return new (std::nothrow) CProductService(configPath ? configPath : "");
}

// The virtual destructor runs CProductService's own teardown.
extern "C" __attribute__((visibility("default"))) void DestroyProductService(IProductService* service) {
  delete service;
}
