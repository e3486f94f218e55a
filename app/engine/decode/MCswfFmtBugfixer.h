// Flash (SWF): the duration comes from the MediaInfo library.
#pragma once

#include "app/engine/decode/IFmtBugfixer.h"

namespace tw::engine {

class MCswfFmtBugfixer : public IFmtBugfixer {
public:
  bool FixFormat(AVFormatContext* context) override;
  std::string GetName() override { return "swf"; }
};

}  // namespace tw::engine
