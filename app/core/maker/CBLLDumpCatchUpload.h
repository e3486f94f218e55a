#pragma once
// The crash observer: posts one short report per process to the log
// server's "DoLoadLog.php" and shows the server's answer. With no log server
// configured nothing is sent.
#include <atomic>
#include <map>
#include <string>

#include "platform/maker/FaultKeepApi.h"

namespace tw::core {

class CBLLDumpCatchUpload : public CDumpCatchObserverBase {
 public:
  // logServer: the server's base address; empty takes the product service's
  // "LogServerUrl".
  explicit CBLLDumpCatchUpload(std::wstring logServer = {});
  bool OnCrash(const CrashPointers* pointers, const char* name) override;

  // The report's fields, in key order (exception, mcode, uid, vform).
  static std::map<std::string, std::string> BuildForm(const CrashPointers* pointers, const char* name);
  // The form as a URL-encoded body.
  static std::string BuildBody(const std::map<std::string, std::string>& form);
  // The server's base address joined with "DoLoadLog.php".
  static std::string ReportUrl(const std::wstring& server);

 private:
  std::wstring logServer;
  std::atomic<int> uploadCount{0};
};

}  // namespace tw::core
