#pragma once
// A POST with a form body; the body is sent up to its first NUL.
#include <string>

#include "app/core/net/CCurlHttpBase.h"

namespace tw::core {

class CCurlHttpPost : public CCurlHttpBase {
 public:
  using CCurlHttpBase::CCurlHttpBase;
  bool SetMethodOptions() override;

  std::string body;
};

}  // namespace tw::core
