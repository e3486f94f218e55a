/*
 * Runs one request through the hooks Prepare, SetOptions, SetMethodOptions, BeforePerform,
 * curl_easy_perform and AfterPerform, in that order; each hook can stop the run. The easy handle
 * and the header list survive between runs. Prepare resets the results but keeps both, and only
 * Cleanup(false) or the destructor frees them. libcurl's process-wide initialisation happens once,
 * under a shared lock. The reply body arrives through WriteCallback, which enforces the size
 * limit.
 */
#include "app/core/net/CCurlHttpBase.h"

#include <mutex>

#include "app/core/text/TextUtil.h"
#include "platform/base/DebugOutput.h"

namespace tw::core {

namespace {

std::mutex gInitLock;
bool gInitialised = false;  // guarded by gInitLock

}  // namespace

CCurlHttpBase::CCurlHttpBase(const std::string& requestUrl, std::uint32_t connectMs, std::uint32_t totalMs) {
  GlobalInit();
  url = requestUrl;
  caFile.clear();
  // For example, 0 gives 10000 ms to connect and 120000 ms in total; any other value is taken as
  // given.
  connectTimeoutMs = connectMs == 0 ? kDefaultConnectMs : connectMs;
  totalTimeoutMs = totalMs == 0 ? kDefaultTotalMs : totalMs;
  debug = false;
}

CCurlHttpBase::~CCurlHttpBase() {
  FreeHeaders();
  if (easy != nullptr) curl_easy_cleanup(easy);
}

void CCurlHttpBase::GlobalInit() {
  {
    std::lock_guard lock(gInitLock);
    // A failed initialisation is tried again by the next request object.
    if (!gInitialised) gInitialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }
  // These flags belong to this request only, so they are reset outside the lock.
  performing = false;
  succeeded = false;
  busy = false;
  lastCode = 0;
}

bool CCurlHttpBase::Prepare() {
  ResetState();
  return initCurl() && AddDefaultHeaders();
}

bool CCurlHttpBase::Run() {
  busy = true;
  const bool ok = Perform();
  busy = false;
  return ok;
}

bool CCurlHttpBase::Perform() {
  // A re-entrant call made while curl_easy_perform runs, such as one from a callback, returns true
  // without starting a second transfer.
  if (performing) return true;
  if (!Prepare() || !SetOptions() || !SetMethodOptions() || !BeforePerform()) return false;
  performing = true;
  const CURLcode code = curl_easy_perform(easy);
  // AfterPerform runs on every outcome, but a curl error overrides its result.
  const bool after = AfterPerform(code);
  performing = false;
  if (code != CURLE_OK) {
    lastCode = code;
    const std::wstring text = Utf8ToWide(curl_easy_strerror(code));
    // The curl message goes after any text a hook set, separated by a line break.
    SetErrorText(GetErrorText().empty() ? text : GetErrorText() + L"\r\n" + text);
    return false;
  }
  if (!after) return false;
  succeeded = true;
  return true;
}

void CCurlHttpBase::Cleanup(bool keep) {
  if (keep) return;
  FreeHeaders();
  if (easy != nullptr) curl_easy_cleanup(easy);
  easy = nullptr;
}

bool CCurlHttpBase::Fail(CURLcode code) {
  lastCode = code;
  SetErrorText(Utf8ToWide(curl_easy_strerror(code)));
  return false;
}

bool CCurlHttpBase::SetOptions() {
  // An override URL, once set, replaces the constructor's URL for every later run.
  const std::string& target = overrideUrl.empty() ? url : overrideUrl;
  const std::string normalized = NormalizeUrl(target);
  const std::pair<CURLoption, long> numbers[] = {
      {CURLOPT_VERBOSE, debug ? 1L : 0L},
      {CURLOPT_SSL_VERIFYPEER, 1L},
      {CURLOPT_SSL_VERIFYHOST, 2L},
      {CURLOPT_NOSIGNAL, 1L},
      {CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs)},
      {CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs)},
  };
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_PROXY, proxy.empty() ? nullptr : proxy.c_str());
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, debug ? &DebugTrampoline : nullptr);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_DEBUGDATA, debug ? this : nullptr);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_URL, normalized.c_str());
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_READFUNCTION, nullptr);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteTrampoline);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (rc == CURLE_OK && !caFile.empty()) rc = curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
  for (const auto& [option, value] : numbers)
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
  if (rc == CURLE_OK && headers != nullptr) rc = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  return rc == CURLE_OK || Fail(rc);
}

void CCurlHttpBase::FreeHeaders() {
  if (headers != nullptr) curl_slist_free_all(headers);
  headers = nullptr;
}

bool CCurlHttpBase::AddHeader(const std::string& name, const std::string& value) {
  // curl_slist_append returns null on failure and leaves the old list intact, so headers changes
  // only on success.
  curl_slist* grown = curl_slist_append(headers, (name + ": " + value).c_str());
  if (grown == nullptr) return false;
  headers = grown;
  return true;
}

void CCurlHttpBase::ResetState() {
  ClearErrorText();
  // Cleanup(true) returns at once, so the handle and headers survive; only results and errors are
  // cleared.
  Cleanup(true);
  response.clear();
  performing = false;
  succeeded = false;
  lastCode = 0;
}

bool CCurlHttpBase::initCurl() {
  if (easy == nullptr) easy = curl_easy_init();
  if (easy != nullptr) return true;
  SetErrorText(L"Error:无法初始化curl,CCurlHttpBase::initCurl");
  return false;
}

bool CCurlHttpBase::AddDefaultHeaders() {
  // A header list that already exists, from an earlier run or from AddHeader before Run, stops the
  // two default headers from being added.
  if (headers != nullptr) return true;
  return AddHeader("Connection", "keep-alive") && AddHeader("Cache-Control", "no-cache");
}

int CCurlHttpBase::DebugCallback(curl_infotype type, const char* data, std::size_t size) {
  const std::wstring text = Utf8ToWide(std::string(data, size));
  tw::OutputDebugText(FormatLocalTime(L"%.4d%.2d%.2d %.2d-%.2d-%.2d.%.3d") + L" " +
                      FormatWString(L"Type:%d,%s", static_cast<int>(type), text));
  tw::OutputDebugText(std::wstring_view(L"\r\n"));
  return 0;
}

std::size_t CCurlHttpBase::WriteCallback(const char* data, std::size_t size, std::size_t count) {
  // A return value that differs from the bytes offered makes libcurl abort the transfer with a
  // write error.
  if (data == nullptr) return static_cast<std::size_t>(-1);
  // Dividing keeps size times count from overflowing: with a 16 MiB limit and a count of 2, any
  // size above 8 MiB is rejected.
  if (count != 0 && size > maxResponseBytes / count) return 0;
  // This subtraction cannot wrap because response is kept within the limit; for example, 15 MiB
  // already held plus a 2 MiB chunk exceeds the 1 MiB left.
  if (size * count > maxResponseBytes - response.size()) {
    // Too large: the transfer ends with a write error and nothing is kept.
    response.clear();
    response.shrink_to_fit();
    return 0;
  }
  response.append(data, size * count);
  return size * count;
}

std::size_t CCurlHttpBase::WriteTrampoline(char* data, std::size_t size, std::size_t count, void* self) {
  return static_cast<CCurlHttpBase*>(self)->WriteCallback(data, size, count);
}

int CCurlHttpBase::DebugTrampoline(CURL*, curl_infotype type, char* data, std::size_t size, void* self) {
  return static_cast<CCurlHttpBase*>(self)->DebugCallback(type, data, size);
}

}  // namespace tw::core
