/*
 * Sends at most one crash report per process. OnCrash picks the server, builds a form from the
 * exception name, the crash record and three product-service values, URL-encodes it and posts it
 * with fixed timeouts. The server's answer or the error text is shown in a message box.
 */
#include "app/core/maker/CBLLDumpCatchUpload.h"

#include "app/core/net/CCurlHttpPost.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

namespace tw::core {

namespace {

// Crash reports must not hang the dying process for long.
constexpr std::uint32_t kConnectMs = 5000;
// The whole post is limited to 20 s, of which connecting may take at most 5 s.
constexpr std::uint32_t kTotalMs = 20000;

std::string RecordText(const CrashRecord& r) {
  // Each number is printed in hex padded to 8 digits, and three newlines end the text. It is
  // appended straight after the name.
  return WideToUtf8(FormatWString(
      L"ExceptionCode:0x%08x,ExceptionFlags:0x%08x,ExceptionAddress:0x%p,NumberParameters:0x%08x\n\n\n", r.code,
      r.flags, r.address, r.numberParameters));
}

}  // namespace

CBLLDumpCatchUpload::CBLLDumpCatchUpload(std::wstring server) : logServer(std::move(server)) {}

std::map<std::string, std::string> CBLLDumpCatchUpload::BuildForm(const CrashPointers* pointers, const char* name) {
  IProductService& service = GetProductService();
  // A null name gives an empty prefix.
  std::string exception = AnsiToUtf8(name ? name : "");
  if (pointers != nullptr && pointers->record != nullptr) exception += RecordText(*pointers->record);
  return {{"exception", exception},
          {"mcode", WideToUtf8(service.GetMachineCode())},
          {"uid", WideToUtf8(service.GetUserId())},
          {"vform", WideToUtf8(service.GetVersionInfo())}};
}

std::string CBLLDumpCatchUpload::BuildBody(const std::map<std::string, std::string>& form) {
  std::map<std::string, std::string> escaped;
  // Keys and values are both escaped; the map keeps keys sorted, so the body order is exception,
  // mcode, uid, vform.
  for (const auto& [key, value] : form) escaped[UrlEncode(key, false)] = UrlEncode(value, false);
  return BuildQueryString(escaped);
}

std::string CBLLDumpCatchUpload::ReportUrl(const std::wstring& server) {
  std::string base = WideToUtf8(server);
  if (!base.empty() && base.back() != '/') base += '/';
  return base + "DoLoadLog.php";
}

bool CBLLDumpCatchUpload::OnCrash(const CrashPointers* pointers, const char* name) {
  // fetch_add returns the old count, so only the first caller sees 0. The count is used up even
  // when no server is set, so nothing is retried.
  if (uploadCount.fetch_add(1) >= 1) return true;  // one report per process
  const std::wstring server = logServer.empty() ? GetProductService().GetConfigValue(kConfigLogServer) : logServer;
  if (server.empty()) return true;
  CCurlHttpPost post(ReportUrl(server), kConnectMs, kTotalMs);
  post.body = BuildBody(BuildForm(pointers, name));
  if (post.Run()) {
    GetUserPrompt()->ShowMessageBox(Utf8ToWide(post.GetResponse()), L"提示");
  } else {
    GetUserPrompt()->ShowMessageBox(post.GetErrorText(), L"错误");
  }
  // true on every path, the failed post included.
  return true;
}

}  // namespace tw::core
