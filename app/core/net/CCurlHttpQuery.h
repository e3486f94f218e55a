#pragma once
// A GET request.
#include "app/core/net/CCurlHttpBase.h"

class CCurlHttpQuery : public CCurlHttpBase {
 public:
  using CCurlHttpBase::CCurlHttpBase;
};
