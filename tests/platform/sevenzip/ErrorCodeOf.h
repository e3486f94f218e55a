#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "platform/sevenzip/ArchiveError.h"

namespace tw::sevenzip {

// The code of the ArchiveError an action throws; a test failure when none.
inline ErrorCode ErrorCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ArchiveError& e) {
    return e.Code();
  }
  ADD_FAILURE() << "no error";
  return ErrorCode::ExtractFailed;
}

}  // namespace tw::sevenzip
