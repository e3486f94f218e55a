#pragma once
// Loader of the crash-catching library. Start-up loads it once and
// registers the crash-report observer with the interface it returns.
#include <string>

class IBLLDumpCatchMgrExportInterface;

namespace tw::core {

class CFaultKeepDll {
 public:
  // The folder that holds the library; the program's own folder by default.
  explicit CFaultKeepDll(std::string folder = {});
  CFaultKeepDll(const CFaultKeepDll&) = delete;
  CFaultKeepDll& operator=(const CFaultKeepDll&) = delete;
  virtual ~CFaultKeepDll();
  virtual bool Release();
  // Each failure is shown in a message box and returns false.
  virtual bool Load();
  virtual bool FreeModule();
  virtual void Reset();
  virtual void Unload();

  IBLLDumpCatchMgrExportInterface* GetInterface() const { return exportInterface; }

 private:
  std::string libraryFolder;
  void* module = nullptr;
  void* exportFunction = nullptr;
  IBLLDumpCatchMgrExportInterface* exportInterface = nullptr;
};

}  // namespace tw::core
