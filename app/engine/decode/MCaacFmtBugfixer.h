// Raw AAC (ADTS): the duration is counted from the frame headers.
#pragma once

#include "app/engine/decode/IFmtBugfixer.h"

#include <cstdint>
#include <cstdio>

namespace tw::engine {

class MCaacFmtBugfixer : public IFmtBugfixer {
public:
  bool FixFormat(AVFormatContext* context) override;
  std::string GetName() override { return "aac"; }

  // Duration in microseconds of the ADTS frames from the first header on,
  // -1 without a usable header.
  static int64_t AdtsDuration(FILE* file);
};

}  // namespace tw::engine
