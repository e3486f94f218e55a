#pragma once
// The GET of a remote picture over the core HTTP client: HTTP and HTTPS
// only, at most three redirects (also HTTP and HTTPS only), a body of at
// most CASyncBitmap::kMaxBytes (a larger one ends the transfer and is
// dropped), an HTTP error status counted as failure, and a cancel flag
// that ends a transfer in progress.
#include <atomic>
#include <string>

#include "app/core/net/CCurlHttpQuery.h"

namespace tw::ui {

class RemoteImageRequest : public core::CCurlHttpQuery {
 public:
  RemoteImageRequest(const std::string& url, std::uint32_t connectMs, std::uint32_t totalMs,
                     const std::atomic<int>& cancel);
  // Does the address name a scheme this request speaks?
  static bool IsWebAddress(std::string_view url);
  bool Oversize() const { return oversize_; }

 protected:
  bool SetMethodOptions() override;
  bool AfterPerform(CURLcode code) override;
  std::size_t WriteCallback(const char* data, std::size_t size, std::size_t count) override;

 private:
  static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  const std::atomic<int>& cancel_;
  std::size_t received_ = 0;
  bool oversize_ = false;
};

}  // namespace tw::ui
