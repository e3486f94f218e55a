#include "app/core/net/CCurlHttpPost.h"

#include <cstring>

namespace tw::core {

bool CCurlHttpPost::SetMethodOptions() {
  if (CURLcode rc = curl_easy_setopt(handle(), CURLOPT_POST, 1L); rc != CURLE_OK) return Fail(rc);
  // libcurl keeps the pointer; the body lives as long as this object.
  if (CURLcode rc = curl_easy_setopt(handle(), CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(body.c_str())));
      rc != CURLE_OK)
    return Fail(rc);
  if (CURLcode rc = curl_easy_setopt(handle(), CURLOPT_POSTFIELDS, body.c_str()); rc != CURLE_OK) return Fail(rc);
  return true;
}

}  // namespace tw::core
