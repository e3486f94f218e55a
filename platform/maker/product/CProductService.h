#pragma once
// Our product service: values from a JSON configuration file installed with
// the program, a machine code derived from the machine id, and a usage-event
// sink that posts events on its own thread when usage reports are on and a
// usage server is configured (by default neither is).
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/maker/ProductServiceApi.h"

class CProductService : public IProductService {
 public:
  explicit CProductService(const std::string& configPath);
  ~CProductService() override;

  std::wstring GetLatestVersion() override { return Value(L"LatestVersion"); }
  std::wstring GetLocalVersion() override { return Value(L"LocalVersion"); }
  std::wstring GetConfigValue(const std::wstring& key) override;
  std::wstring GetProductPageUrl() override { return Value(L"ProductPageUrl"); }
  std::wstring GetResultPageUrl() override { return Value(L"ResultPageUrl"); }
  std::wstring GetUsageReportFlag() override;
  std::wstring GetVersionInfo() override { return Value(L"VersionInfo"); }
  std::wstring GetMachineCode() override { return machineCode; }
  std::wstring GetUserId() override { return Value(L"UserId"); }
  void SendUsageEvent(const std::wstring& eventId, const std::wstring& json) override;

 private:
  std::wstring Value(const std::wstring& key) const;
  void SendLoop();

  std::map<std::wstring, std::wstring> values;
  std::map<std::wstring, std::wstring> config;
  std::wstring machineCode;

  std::mutex queueLock;
  std::condition_variable queueChanged;
  std::deque<std::pair<std::string, std::string>> queue;  // guarded by queueLock
  bool stopping = false;                                  // guarded by queueLock
  std::thread sender;
};
