/*
 * Implements the product service from a JSON file: top-level string members become values, string
 * members of Config become configuration, and both maps are only read after the constructor. Usage
 * events go into a bounded queue under queueLock. The sender thread started by the constructor
 * takes them one at a time and posts each with curl outside the lock. The destructor sets stopping
 * and joins the sender, dropping whatever is left.
 */
#include "platform/maker/product/CProductService.h"

#include <curl/curl.h>
#include <fstream>
#include <glib.h>
#include <json/json.h>

#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"

namespace {

// Events beyond this many waiting are dropped, so a slow or unreachable server cannot grow the
// queue without limit.
constexpr std::size_t kMaxQueuedEvents = 256;

std::wstring Wide(const std::string& utf8) { return tw::Utf8ToWideLossy(utf8); }
std::string Narrow(const std::wstring& wide) { return tw::WideToUtf8Lossy(wide); }

// A stable identifier of this machine that does not reveal its machine id.
std::wstring MakeMachineCode() {
  std::ifstream in("/etc/machine-id");
  std::string id;
  std::getline(in, id);
  if (id.empty()) return {};
  // The id is hashed with a fixed prefix and the first 32 hex digits of the SHA-256 are kept; an
  // empty or unreadable machine-id gives an empty code.
  const std::string salted = "TWZip:" + id;
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, salted.c_str(), -1);
  if (digest == nullptr) return {};
  std::wstring code = Wide(std::string(digest).substr(0, 32));
  g_free(digest);
  return code;
}

void PostJson(const std::string& url, const std::string& eventId, const std::string& json) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return;
  char* escaped = curl_easy_escape(curl, eventId.c_str(), static_cast<int>(eventId.size()));
  // Example: a URL without '?' gets '?event=' plus the escaped id, one that already has a query
  // gets '&event='.
  const std::string target = url + (url.find('?') == std::string::npos ? "?" : "&") + "event=" + (escaped ? escaped : "");
  curl_free(escaped);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Only http and https are allowed; NOSIGNAL keeps curl from using signals for its timeouts on
  // this worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Setting the size means the body need not end at a NUL; POSTFIELDS uses json's buffer without
  // copying, so json must live until perform returns.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(json.size()));
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
  const CURLcode rc = curl_easy_perform(curl);
  if (rc != CURLE_OK) tw::OutputDebugText(std::string("usage event not sent: ") + curl_easy_strerror(rc));
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace

CProductService::CProductService(const std::string& configPath) : machineCode(MakeMachineCode()) {
  std::ifstream in(configPath);
  Json::Value root;
  Json::CharReaderBuilder reader;
  std::string errors;
  // A missing file or bad JSON leaves both maps empty, so every lookup is empty and reporting
  // stays off; only a parse error is logged.
  if (in && Json::parseFromStream(reader, in, &root, &errors) && root.isObject()) {
    for (const auto& name : root.getMemberNames()) {
      const Json::Value& v = root[name];
      if (v.isString()) values[Wide(name)] = Wide(v.asString());
    }
    const Json::Value& cfg = root["Config"];
    if (cfg.isObject())
      for (const auto& name : cfg.getMemberNames())
        if (cfg[name].isString()) config[Wide(name)] = Wide(cfg[name].asString());
  } else if (!errors.empty()) {
    tw::OutputDebugText("product configuration ignored: " + errors);
  }
  // Started last, so the loop sees the filled configuration when it reads the server address.
  sender = std::thread([this] { SendLoop(); });
}

CProductService::~CProductService() {
  {
    std::lock_guard lock(queueLock);
    stopping = true;
  }
  queueChanged.notify_all();
  sender.join();
}

std::wstring CProductService::Value(const std::wstring& key) const {
  const auto it = values.find(key);
  return it == values.end() ? std::wstring() : it->second;
}

std::wstring CProductService::GetConfigValue(const std::wstring& key) {
  const auto it = config.find(key);
  return it == config.end() ? std::wstring() : it->second;
}

std::wstring CProductService::GetUsageReportFlag() {
  const std::wstring flag = Value(L"UsageReport");
  // An absent UsageReport reads as "0".
  return flag.empty() ? L"0" : flag;
}

void CProductService::SendUsageEvent(const std::wstring& eventId, const std::wstring& json) {
  // Checked on the caller's thread, so no event is queued that could not be sent.
  if (GetUsageReportFlag() != L"1" || GetConfigValue(kConfigUsageServer).empty()) return;
  {
    std::lock_guard lock(queueLock);
    if (queue.size() >= kMaxQueuedEvents) return;
    queue.emplace_back(Narrow(eventId), Narrow(json));
  }
  queueChanged.notify_one();
}

void CProductService::SendLoop() {
  // Read once; only the constructor writes the configuration.
  const std::string url = Narrow(GetConfigValue(kConfigUsageServer));
  std::unique_lock lock(queueLock);
  for (;;) {
    queueChanged.wait(lock, [&] { return stopping || !queue.empty(); });
    // stopping is checked before the queue, so shutdown does not wait for pending events; a post
    // already in progress still finishes, bounded by curl's 30 s timeout.
    if (stopping) return;  // events still queued at exit are dropped
    auto [id, json] = std::move(queue.front());
    queue.pop_front();
    // Unlocking during the post lets SendUsageEvent keep queueing while the network is slow.
    lock.unlock();
    PostJson(url, id, json);
    lock.lock();
  }
}
