// The record of a failure inside the engine: the code FFmpeg or the runtime
// returned, the place that saw it ("Class::Method") and the text shown to
// the user for that code.
#pragma once

#include <cstdint>
#include <string>

namespace tw::engine {

class MCError {
public:
  // Fills all three fields; codes the table does not know take FFmpeg's
  // own text.
  void Set(int code, const char* where);

  int32_t code = 0;
  std::string where;
  std::string message;  // UTF-8
};

// The user-facing text for a code, empty when the table has none.
const char* MCErrorTableMessage(int code);

}  // namespace tw::engine
