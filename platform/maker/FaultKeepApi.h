#pragma once
// The crash-catching library's interface as the program sees it. The
// library exports getBLLDumpCatchMgrExportInterface; the interface gives
// the crash manager, and the manager takes the program's observer, which it
// calls at most once per process when a fatal signal or std::terminate ends it.
#include <cstdint>

// What is known of a crash: the signal as the code, si_code as the flags,
// the faulting address, and no further parameters.
struct CrashRecord {
  std::uint32_t code;
  std::uint32_t flags;
  const void* address;
  std::uint32_t numberParameters;
};

struct CrashPointers {
  const CrashRecord* record;
};

class CDumpCatchObserverBase {
 public:
  // pointers may be null (std::terminate); name is the library's text for
  // the crash kind. Runs on the library's reporter thread, never inside a
  // signal handler.
  virtual bool OnCrash(const CrashPointers* pointers, const char* name) = 0;
  virtual ~CDumpCatchObserverBase() = default;
};

class IBLLDumpCatchMgr {
 public:
  virtual void SetObserver(CDumpCatchObserverBase* observer) = 0;

 protected:
  ~IBLLDumpCatchMgr() = default;
};

class IBLLDumpCatchMgrExportInterface {
 public:
  virtual IBLLDumpCatchMgr* GetDumpCatchMgr() = 0;

 protected:
  ~IBLLDumpCatchMgrExportInterface() = default;
};

using GetDumpCatchMgrExportInterfaceFn = IBLLDumpCatchMgrExportInterface* (*)();
inline constexpr const char* kFaultKeepExport = "getBLLDumpCatchMgrExportInterface";
