/*
 * Builds and resets the document items of the Office and PDF lists. The constructor takes title,
 * extension and size from the path, and lower-cases the extension only for Office items. The
 * remaining methods lock the item's mutex for the guarded fields.
 */
#include "app/ui/lists/CPOfficeItem.h"

#include <cwctype>
#include <utility>

#include "app/core/files/FileOps.h"
#include "app/core/files/PathText.h"
#include "app/core/text/SizeFormat.h"
#include "app/ui/lists/ItemSeq.h"

using namespace tw::core;

namespace tw::ui {

CPOfficeItem::CPOfficeItem(std::wstring p, OfficeItemKind kind) : seq(NextItemSeq()), path(std::move(p)) {
  title = GetFileNameNoExt(path);
  const auto slash = path.find_last_of(L"/\\");
  // With no separator, fileName stays empty, unlike the media item, which then uses the whole
  // path.
  if (slash != std::wstring::npos) fileName = path.substr(slash + 1);
  extension = GetPathExtension(path);
  // PDF items keep the extension's original case.
  if (kind == OfficeItemKind::Office)
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  sourceSize = GetFileSizeByPath(path);
  sizeText = FormatFileSize(sourceSize);
}

void CPOfficeItem::Release() {
  std::lock_guard lock(mutex);
  listed = false;
}

bool CPOfficeItem::IsListed() const {
  std::lock_guard lock(mutex);
  return listed;
}

bool CPOfficeItem::ReadyForMission() const {
  std::lock_guard lock(mutex);
  return ready && available;
}

void CPOfficeItem::ResetRun() {
  status.exchange(0);
  runState.exchange(0);
  percent.exchange(0);
  // Only the result size text is guarded; the three atomics are reset without the lock.
  std::lock_guard lock(mutex);
  resultSizeText = L"--";
}

}  // namespace tw::ui
