// A per-format repair applied after an input is opened, for demuxers that
// report no duration.
#pragma once

#include <string>

struct AVFormatContext;

namespace tw::engine {

class IFmtBugfixer {
public:
  virtual ~IFmtBugfixer() = default;
  virtual bool FixFormat(AVFormatContext* context) = 0;
  virtual std::string GetName() = 0;
};

}  // namespace tw::engine
