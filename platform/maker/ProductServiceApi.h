#pragma once
// The product service as the program uses it: version data, configuration
// values (the server addresses among them), page addresses, the usage-report
// switch, identifiers and the usage-event sink. Every call returns at once on
// the caller's thread. The library exports CreateProductService.
#include <string>

class IProductService {
 public:
  virtual std::wstring GetLatestVersion() = 0;
  virtual std::wstring GetLocalVersion() = 0;
  // Empty when the key is unknown.
  virtual std::wstring GetConfigValue(const std::wstring& key) = 0;
  virtual std::wstring GetProductPageUrl() = 0;
  virtual std::wstring GetResultPageUrl() = 0;
  // "1" when usage events may be sent.
  virtual std::wstring GetUsageReportFlag() = 0;
  virtual std::wstring GetVersionInfo() = 0;
  virtual std::wstring GetMachineCode() = 0;
  virtual std::wstring GetUserId() = 0;
  virtual void SendUsageEvent(const std::wstring& eventId, const std::wstring& json) = 0;
  virtual ~IProductService() = default;
};

// Configuration keys of the server addresses; an empty value means "no server".
inline constexpr const wchar_t* kConfigLogServer = L"LogServerUrl";      // crash reports
inline constexpr const wchar_t* kConfigAppServer = L"AppServerUrl";      // handed to the updater
inline constexpr const wchar_t* kConfigUsageServer = L"UsageServerUrl";  // usage events

// The service reads its configuration (JSON) from configPath. The caller
// owns the result and deletes it through DestroyProductService.
using CreateProductServiceFn = IProductService* (*)(const char* configPath);
using DestroyProductServiceFn = void (*)(IProductService* service);
inline constexpr const char* kCreateProductServiceExport = "CreateProductService";
inline constexpr const char* kDestroyProductServiceExport = "DestroyProductService";
