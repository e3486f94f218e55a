/*
 * Maps a command type number to its menu text and its verb through one table in which row i holds
 * type i + 1. Both lookups go through the same range check and give an empty string for any number
 * outside the table.
 */
#include "ShellCommandType.h"

namespace {

struct CommandRow {
  const wchar_t* text;
  const wchar_t* verb;
};

// Indexed by type - 1. "Add to TollwickZip" opens the extract dialog, hence its verb.
constexpr CommandRow kCommands[] = {
    {L"Preview the archive", L"previewzip"},
    {L"Extract files", L"extract"},
    {L"Extract to the current folder", L"extracthere"},
    {L"Add to TollwickZip", L"extractto"},
    {L"Extract each archive to separate folder", L"extractseparatefolder"},
    {L"Compress to ZIP file", L"compresshere"},
    {L"Compress Word file size", L"compressword"},
    {L"Compress Excel file size", L"compressexcel"},
    {L"Compress PPT file size", L"compresspowerpoint"},
    {L"Compress GIF file size", L"compressgif"},
    {L"Compress PDF file size", L"compresspdf"},
    {L"Compress video file size", L"compressvideo"},
    {L"Compress image file size", L"compressimage"},
    {L"Compress audio file size", L"compressaudio"},
};

// Rejects zero, negatives and anything past the last row before indexing, so type 1 reads row 0,
// type 14 reads row 13, and type 15 gives null.
const CommandRow* Row(std::int32_t type) {
  if (type < 1 || type > static_cast<std::int32_t>(std::size(kCommands))) return nullptr;
  return &kCommands[type - 1];
}

}  // namespace

// An empty result can only mean an out-of-range type, since no row's text or verb is empty.
std::wstring GetShellCommandText(std::int32_t type) {
  const CommandRow* row = Row(type);
  return row ? row->text : L"";
}

std::wstring GetShellCommandVerb(std::int32_t type) {
  const CommandRow* row = Row(type);
  return row ? row->verb : L"";
}
