#pragma once
// One synchronous HTTP request over libcurl's easy interface, run on the
// caller's thread; the reply body stays in the object. An object belongs to
// one thread and may be run again (the handle is reused). Peer and host
// verification stay on (the system's CA store unless a CA file is set),
// only HTTP and HTTPS are spoken, and every request has connect and total
// time-outs. A reply body larger than the object's maximum (16 MiB unless
// set) fails the request and is dropped. HTTP status codes are not examined.
#include <atomic>
#include <cstdint>
#include <curl/curl.h>
#include <string>

#include "app/core/net/CUniteBase.h"

namespace tw::core {

class CCurlHttpBase : public CUniteBase {
 public:
  static constexpr std::uint32_t kDefaultConnectMs = 10000;
  static constexpr std::uint32_t kDefaultTotalMs = 120000;
  static constexpr std::size_t kDefaultMaxResponseBytes = 16u << 20;

  // A time-out of 0 takes the default above.
  CCurlHttpBase(const std::string& url, std::uint32_t connectTimeoutMs, std::uint32_t totalTimeoutMs);
  CCurlHttpBase(const CCurlHttpBase&) = delete;
  CCurlHttpBase& operator=(const CCurlHttpBase&) = delete;
  ~CCurlHttpBase() override;

  virtual void GlobalInit();
  virtual bool Prepare();
  virtual bool Run();
  virtual bool Perform();
  virtual void Cleanup(bool keep);
  virtual bool SetOptions();
  virtual bool SetMethodOptions() { return true; }
  virtual bool BeforePerform() { return true; }
  virtual bool AfterPerform(CURLcode /*code*/) { return true; }
  virtual void FreeHeaders();
  virtual bool AddHeader(const std::string& name, const std::string& value);
  virtual void ResetState();
  virtual bool initCurl();
  virtual bool AddDefaultHeaders();
  virtual int DebugCallback(curl_infotype type, const char* data, std::size_t size);
  virtual std::size_t WriteCallback(const char* data, std::size_t size, std::size_t count);

  const std::string& GetResponse() const { return response; }
  int GetLastCode() const { return lastCode; }
  bool Succeeded() const { return succeeded; }
  bool IsBusy() const { return busy; }
  void SetCaFile(const std::string& file) { caFile = file; }
  void SetOverrideUrl(const std::string& url) { overrideUrl = url; }
  void SetMaxResponseBytes(std::size_t bytes) { maxResponseBytes = bytes; }

 protected:
  CURL* handle() const { return easy; }
  bool Fail(CURLcode code);

 private:
  static std::size_t WriteTrampoline(char* data, std::size_t size, std::size_t count, void* self);
  static int DebugTrampoline(CURL* handle, curl_infotype type, char* data, std::size_t size, void* self);

  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::uint32_t connectTimeoutMs = 0;
  std::uint32_t totalTimeoutMs = 0;
  bool debug = false;
  std::string url;
  std::string overrideUrl;
  std::string caFile;
  std::string response;
  std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
  std::string proxy;
  bool performing = false;
  bool succeeded = false;
  std::atomic<bool> busy{false};
  int lastCode = 0;
};

}  // namespace tw::core
