/*
 * Fetches a remote picture through libcurl with a size cap and a cancel flag. SetMethodOptions
 * sets up redirects, the size limit and a progress callback before the transfer. During the
 * transfer, Progress and WriteCallback both poll the shared cancel flag, and WriteCallback also
 * counts bytes against CASyncBitmap::kMaxBytes. AfterPerform turns the curl result and HTTP status
 * into success, and Oversize() afterwards tells a too-large body apart from other failures.
 */
#include "app/ui/controls/image/RemoteImageRequest.h"

#include "app/ui/controls/image/CASyncBitmap.h"
#include "platform/ui/text/UiText.h"

using namespace tw::core;

namespace tw::ui {

namespace {
constexpr long kMaxRedirects = 3;
}

RemoteImageRequest::RemoteImageRequest(const std::string& url, std::uint32_t connectMs, std::uint32_t totalMs,
                                       const std::atomic<int>& cancel)
    : CCurlHttpQuery(url, connectMs, totalMs), cancel_(cancel) {}

bool RemoteImageRequest::IsWebAddress(std::string_view url) {
  std::wstring lower = ui::ToLowerAscii(ui::Widen(url.substr(0, 8)));
  return lower.starts_with(L"http://") || lower.starts_with(L"https://");
}

bool RemoteImageRequest::SetMethodOptions() {
  CURL* easy = handle();
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(CASyncBitmap::kMaxBytes));
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
  if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // The options are set in order and stop at the first error, in which case the result is whatever
  // Fail returns.
  return rc == CURLE_OK || Fail(rc);
}

int RemoteImageRequest::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return makes libcurl abort the transfer, so setting the flag stops even a stalled
  // download.
  return static_cast<RemoteImageRequest*>(self)->cancel_.load() ? 1 : 0;
}

std::size_t RemoteImageRequest::WriteCallback(const char* data, std::size_t size, std::size_t count) {
  if (cancel_.load()) return 0;
  std::size_t n = size * count;
  // received_ counts every byte delivered, so a body one byte past the cap stops here even when
  // the server declared no length.
  received_ += n;
  if (received_ > CASyncBitmap::kMaxBytes) {
    oversize_ = true;
    return 0;  // ends the transfer
  }
  return CCurlHttpQuery::WriteCallback(data, size, count);
}

bool RemoteImageRequest::AfterPerform(CURLcode code) {
  // A declared length over the cap ends the request before any byte.
  if (code == CURLE_FILESIZE_EXCEEDED) oversize_ = true;
  if (code != CURLE_OK) return false;
  long status = 0;
  if (curl_easy_getinfo(handle(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
  // Redirects are followed, so this is the final status; a 304 or a 404 counts as failure.
  return status >= 200 && status < 300;
}

}  // namespace tw::ui
