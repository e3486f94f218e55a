#pragma once
// Loads the advertising library ("libadv.so" in the program's folder) and
// its four exports. The library is required: the program cannot start
// without it.
#include <string>

#include "platform/maker/AdvertiseApi.h"

namespace tw::core {

class CBLLAdvertiseMgrLoader {
 public:
  enum class Result { Loaded, LibraryMissing, ExportMissing };

  // The folder that holds the library; the program's own folder by default.
  explicit CBLLAdvertiseMgrLoader(std::string folder = {});
  CBLLAdvertiseMgrLoader(const CBLLAdvertiseMgrLoader&) = delete;
  CBLLAdvertiseMgrLoader& operator=(const CBLLAdvertiseMgrLoader&) = delete;
  // Releases the manager, then frees the library.
  virtual ~CBLLAdvertiseMgrLoader();

  // Looks the exports up in order; the first missing one stops the lookup.
  Result Load();
  // Load, and on failure the message box and the end of the process (exit code 0).
  void LoadOrExit();
  // Gets the manager (once) from the first export.
  IBLLAdvertiseMgr* GetManager();

 private:
  std::string libraryFolder;
  void* module = nullptr;
  GetAdvertiseMgrFn getManager = nullptr;
  GetAdvertiseMgrFn getManager2 = nullptr;
  ReleaseAdvertiseMgrFn releaseManager = nullptr;
  ReleaseAdvertiseMgrFn releaseManager2 = nullptr;
  IBLLAdvertiseMgr* manager = nullptr;
};

}  // namespace tw::core
