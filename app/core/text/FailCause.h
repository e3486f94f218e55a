#pragma once
// Why a file failed, as the engines know it, and the one place that says it
// in the user's words: a row's status tooltip shows the text of its cause.
#include <string>

namespace tw::core {

enum class FailCause {
  None,        // no known cause: the engine's own message stands
  Password,    // the file is locked by a password
  Damaged,     // the file is cut or its content broken
  TooLarge,    // beyond the program's limits
  NotSmaller,  // the result would not be smaller than the source
  SampleRate,  // the audio's sample rate cannot be converted
  Unreadable,  // not a file of a kind that is read
  NoRoom,      // out of memory or disk space
  FileAccess,  // the source or the output cannot be read or written
  Failed,      // any other failure; stays the last
};

// The untranslated source text of a cause (empty for None); engines that
// carry UTF-8 messages keep this one and the pages translate it.
const wchar_t* FailCauseSource(FailCause cause);
// The text in the current language (empty for None).
std::wstring FailCauseText(FailCause cause);

}  // namespace tw::core
