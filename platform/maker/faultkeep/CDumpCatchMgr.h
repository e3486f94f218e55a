#pragma once
// The crash catcher. Registering an observer installs handlers for the fatal
// signals and std::terminate and starts a reporter thread. A handler only
// records the crash, wakes the reporter through a pipe and waits (bounded)
// for it to finish; the observer runs on the reporter thread, never inside
// the handler. The first crash of the process is reported; then the signal
// takes its default course (core dump, exit status).
#include <thread>

#include "platform/maker/FaultKeepApi.h"

class CDumpCatchMgr : public IBLLDumpCatchMgr, public IBLLDumpCatchMgrExportInterface {
 public:
  static CDumpCatchMgr& Instance();

  IBLLDumpCatchMgr* GetDumpCatchMgr() override { return this; }
  void SetObserver(CDumpCatchObserverBase* observer) override;

  CDumpCatchMgr(const CDumpCatchMgr&) = delete;
  CDumpCatchMgr& operator=(const CDumpCatchMgr&) = delete;
  ~CDumpCatchMgr();

 private:
  CDumpCatchMgr() = default;
  bool Install();
  void ReporterLoop();

  bool installed = false;
  std::thread reporter;
};
