#pragma once
// The verbs of the command line, compared exactly (case-sensitively).
#include <string>

namespace tw::shell {

enum class VerbAction {
  kUnknown,
  kDoubleClickFile,  // argument: an archive path
  kPreview,          // the rest take a list-file name
  kExtractJob,
  kExtractDialog,
  kCompressHere,
  kModule,
};

struct VerbInfo {
  const wchar_t* verb;
  VerbAction action;
  int value;  // extract mode for kExtractJob, ModuleIndex for kModule
};

// The table row of the verb; action kUnknown when there is none.
VerbInfo LookUpVerb(const std::wstring& verb);

}  // namespace tw::shell
