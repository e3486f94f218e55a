/*
 * Maps a command-line verb to its action and value by scanning a fixed table in order. The first
 * row whose name equals the verb exactly is returned as a copy.
 */
#include "app/shell/verbs/VerbTable.h"

namespace tw::shell {

namespace {

constexpr VerbInfo kVerbs[] = {
    {L"doubleClickFile", VerbAction::kDoubleClickFile, 2},
    {L"previewzip", VerbAction::kPreview, 0},
    {L"extract", VerbAction::kExtractJob, 1},
    {L"extracthere", VerbAction::kExtractJob, 2},
    {L"extractto", VerbAction::kExtractDialog, 0},
    {L"extractseparatefolder", VerbAction::kExtractJob, 4},
    {L"compresshere", VerbAction::kCompressHere, 5},
    {L"compressword", VerbAction::kModule, 7},
    {L"compressexcel", VerbAction::kModule, 8},
    {L"compresspowerpoint", VerbAction::kModule, 6},
    {L"compressgif", VerbAction::kModule, 5},
    {L"compresspdf", VerbAction::kModule, 4},
    {L"compressvideo", VerbAction::kModule, 2},
    {L"compressimage", VerbAction::kModule, 1},
    {L"compressaudio", VerbAction::kModule, 3},
};

}  // namespace

VerbInfo LookUpVerb(const std::wstring& verb) {
  for (const VerbInfo& row : kVerbs) {
    // Comparing the std::wstring with the row's C string is case-sensitive, so "Extract" matches
    // no row.
    if (verb == row.verb) return row;
  }
  // Without a match the result has an empty name and value 0. Only the kUnknown action marks it as
  // unknown.
  return {L"", VerbAction::kUnknown, 0};
}

}  // namespace tw::shell
