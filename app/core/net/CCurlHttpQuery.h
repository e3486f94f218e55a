#pragma once
// A GET request.
#include "app/core/net/CCurlHttpBase.h"

namespace tw::core {

class CCurlHttpQuery : public CCurlHttpBase {
 public:
  using CCurlHttpBase::CCurlHttpBase;
};

}  // namespace tw::core
