// The record of a failure inside the engine: the code FFmpeg or the runtime
// returned, the place that saw it ("Class::Method") and the text shown to
// the user for that code.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/text/FailCause.h"

namespace tw::engine {

class MCError {
public:
  // Fills all three fields; codes the table does not know take FFmpeg's
  // own text.
  void Set(int code, const char* where);
  // Names why the run failed in the user's words: the message becomes the
  // cause's source text, which the pages translate.
  void SetCause(core::FailCause why);

  int32_t code = 0;
  std::string where;
  std::string message;  // UTF-8
  core::FailCause cause = core::FailCause::None;
};

// The user-facing text for a code, empty when the table has none.
const char* MCErrorTableMessage(int code);

// Why a run failed, in the causes the pages word: the cause the engine named,
// else the one its code stands for (Failed for a code without one).
core::FailCause MCErrorCause(const MCError& error);

// The stage of the conversion that failed, as an untranslated source text
// the pages translate: the engine's own places are no words for users.
const wchar_t* MCErrorStageSource(const MCError& error);

}  // namespace tw::engine
