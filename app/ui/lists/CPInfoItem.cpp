/*
 * Builds and resets the media list's items, and maps engine codec names to numeric ids. The
 * constructor derives the name, title and size texts from the path alone and marks duration and
 * resolution as loading until analysis fills them. Release, IsListed, ReadyForMission and ResetRun
 * take the item's mutex for the guarded fields, while ResetRun writes the atomics without it.
 */
#include "app/ui/lists/CPInfoItem.h"

#include <sys/stat.h>

#include <utility>

#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/ui/lists/ItemSeq.h"

using namespace tw::core;

namespace tw::ui {

namespace {
std::uint64_t StatSize(const std::wstring& path) {
  struct stat st {};
  // A failed stat or a path that is not a regular file counts as size 0.
  if (::stat(WideToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}
}  // namespace

CPInfoItem::CPInfoItem(std::wstring p) : seq(NextItemSeq()), path(std::move(p)) {
  const auto slash = path.find_last_of(L"/\\");
  fileName = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const auto dot = fileName.rfind(L'.');
  // A leading dot is kept as part of the title, so ".mp4" stays ".mp4" while "clip.v1.mp4" becomes
  // "clip.v1".
  title = dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  sourceSize = StatSize(path);
  sizeText = FormatFileSize(sourceSize);
  durationText = L"Loading...";
  resolutionText = L"Loading...";
}

void CPInfoItem::Release() {
  std::lock_guard lock(mutex);
  listed = false;
}

bool CPInfoItem::IsListed() const {
  std::lock_guard lock(mutex);
  return listed;
}

bool CPInfoItem::ReadyForMission() const {
  std::lock_guard lock(mutex);
  return analysisIdle && analysed;
}

void CPInfoItem::ResetRun() {
  // The atomics need no lock; only the status text is guarded.
  runState.exchange(0);
  result.exchange(0);
  progress.exchange(0);
  std::lock_guard lock(mutex);
  statusText = L"--";
}

int AudioCodecIdForName(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, int> kIds[] = {
      {L"MP3", 86017},     {L"MP2", 86016},  {L"AC-3", 86019},   {L"WMA", 86024},
      {L"AAC", 86018},     {L"OPUS", 86076}, {L"AMV-AMR", 69651}, {L"MXF_PCM", 65536},
      {L"VORBIS", 86021},  {L"AMR", 73728},  {L"PCM", 65536},    {L"FLAC", 86028}};
  for (const auto& [n, id] : kIds)
    if (n == name) return id;
  // An unlisted name falls back to the id the table gives AAC.
  return 86018;
}

int VideoCodecIdForName(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, int> kIds[] = {
      {L"H264", 27}, {L"H265", 173}, {L"MPEG4", 12}, {L"AV1", 226}, {L"MPEG2", 2}};
  for (const auto& [n, id] : kIds)
    if (n == name) return id;
  // An unlisted video name gives 0.
  return 0;
}

}  // namespace tw::ui
