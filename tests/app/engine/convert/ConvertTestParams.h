// Parameters the conversion tests share.
#pragma once

#include "app/engine/MCConvertParam.h"

namespace convtest {

// Re-encoding in software, with the quickest x264/x265 preset.
inline tw::engine::MCConvertParam Software() {
  tw::engine::MCConvertParam p;
  p.useHardware = false;
  p.allowStreamCopy = false;
  p.videoOptions["preset"] = "ultrafast";
  return p;
}

}  // namespace convtest
