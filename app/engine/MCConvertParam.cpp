/*
 * Maps a conversion's quality level to its crf text.
 */
#include "app/engine/MCConvertParam.h"

namespace tw::engine {

const char* QualityCrf(int32_t quality) {
  if (quality <= 0) return "";
  if (quality == 1) return "17";
  if (quality == 2) return "23";
  return "29";
}

}  // namespace tw::engine
