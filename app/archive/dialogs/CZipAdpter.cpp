/*
 * Feeds a list view with one folder's archive entries. SetEntries sorts them into the go-up row,
 * then folders, then files, each group in natural name order. GetView fills each row's cells, and
 * IconFor caches icons by lowercase extension. Selection is a set of row indices plus an anchor
 * row for range selection; both reset whenever the entries change, and SelectedEntries maps them
 * back to entries without the go-up row.
 */
#include "app/archive/dialogs/CZipAdpter.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/core/files/FileTypeIcon.h"
#include "app/core/text/SizeFormat.h"
#include "app/ui/controls/widgets/SCtrlIConEx.h"
#include "platform/ui/SWindow.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::core;

namespace tw::archive {

namespace {

// Only ASCII letters are folded, so sorting and icon keys treat other characters case-sensitively.
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void SetCell(tw::ui::SWindow* panel, const wchar_t* name, const std::wstring& text) {
  if (tw::ui::SWindow* cell = panel->FindChildByName(name)) cell->SetWindowText(text);
}

void SetCellAttr(tw::ui::SWindow* panel, const wchar_t* name, const wchar_t* attr, const wchar_t* value) {
  if (tw::ui::SWindow* cell = panel->FindChildByName(name)) cell->SetAttribute(attr, value);
}

// Paths inside the archive are kept with backslashes; people read slashes.
std::wstring ShownPath(std::wstring path) {
  for (auto& c : path) {
    if (c == L'\\') c = L'/';
  }
  return path;
}

void SetTip(tw::ui::SWindow* panel, const wchar_t* name, const std::wstring& tip) {
  if (tw::ui::SWindow* cell = panel->FindChildByName(name)) cell->SetToolTipText(tip);
}

// Local time as year-month-day hours:minutes:seconds; empty when the seconds cannot be converted.
std::wstring FormatTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

}  // namespace

// Natural order: runs of digits compare as numbers, and other characters compare with ASCII case
// folded. For example file2 sorts before file10, because the runs 2 and 10 have lengths 1 and 2.
bool ZipNameLess(const std::wstring& a, const std::wstring& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Leading zeros are skipped, so 007 and 7 compare as the same number and the comparison goes
      // on after them.
      std::size_t si = i, sj = j;
      while (si < a.size() && a[si] == L'0') ++si;
      while (sj < b.size() && b[sj] == L'0') ++sj;
      std::size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Without leading zeros a longer run is the larger number; equal lengths fall back to
      // comparing the digits as text.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int cmp = a.compare(si, ei - si, b, sj, ej - sj);
      if (cmp != 0) return cmp < 0;
      i = ei;
      j = ej;
      continue;
    }
    wchar_t ca = LowerAscii(a[i]), cb = LowerAscii(b[j]);
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the shorter sorts first; names equal under these
  // rules, such as a07 and a7, give false both ways.
  return (a.size() - i) < (b.size() - j);
}

CZipAdpter::CZipAdpter(const std::vector<ArchiveEntry*>& entries) { SetEntries(entries); }

void CZipAdpter::SetEntries(const std::vector<ArchiveEntry*>& entries) {
  // Only one go-up row is kept; if several are passed, the last one wins.
  ArchiveEntry* goUp = nullptr;
  std::vector<ArchiveEntry*> folders, files;
  for (ArchiveEntry* e : entries) {
    if (!e) continue;
    if (e->goUp) goUp = e;
    else if (e->isDir) folders.push_back(e);
    else files.push_back(e);
  }
  auto less = [](const ArchiveEntry* x, const ArchiveEntry* y) { return ZipNameLess(x->name, y->name); };
  std::sort(folders.begin(), folders.end(), less);
  std::sort(files.begin(), files.end(), less);
  entries_.clear();
  entries_.reserve(folders.size() + files.size() + 1);
  if (goUp) entries_.push_back(goUp);
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  // Row numbers of the old listing mean nothing in the new one.
  selection_.clear();
  anchor_ = -1;
}

ArchiveEntry* CZipAdpter::EntryAt(int row) const {
  return (row >= 0 && row < static_cast<int>(entries_.size())) ? entries_[row] : nullptr;
}

void CZipAdpter::NotifyChanged() {
  for (auto* o : observers_) o->OnChanged();
}

void CZipAdpter::RegisterObserver(tw::ui::IDataSetObserver* observer) { observers_.push_back(observer); }
void CZipAdpter::UnregisterObserver(tw::ui::IDataSetObserver* observer) { std::erase(observers_, observer); }

void CZipAdpter::GetView(int row, tw::ui::SWindow* panel, const tw::ui::LayoutNode& /*templateNode*/) {
  ArchiveEntry* e = EntryAt(row);
  if (!e || !panel) return;
  if (auto* icon = dynamic_cast<tw::ui::SCtrlIConEx*>(panel->FindChildByName(L"fileicon"))) {
    // The icon size follows the panel scale; for example, a scale of 150 gives 16*150/100 = 24
    // pixels.
    icon->SetIconImage(IconFor(*e, 16 * panel->GetScale() / 100));
  }
  SetCell(panel, L"isEncrypted", e->encrypted ? L"*" : L"");
  SetCellAttr(panel, L"size", L"class", L"os_cls_decompress_txt_alignleft");
  SetCellAttr(panel, L"packSize", L"class", L"os_cls_decompress_txt_alignleft");
  // The go-up row shows a hint instead of a name, its folder's path as the tip, and no sizes or
  // time.
  if (e->goUp) {
    SetCell(panel, L"filename", tw::ui::TrCurrent(L"双击返回上一级"));
    SetCellAttr(panel, L"filename", L"colorText", L"#017FFF");
    SetTip(panel, L"filename", ShownPath(e->folder));
    SetCell(panel, L"size", L"");
    SetCell(panel, L"packSize", L"");
    SetCell(panel, L"datetime", L"");
    return;
  }
  SetCell(panel, L"filename", e->name);
  SetCellAttr(panel, L"filename", L"colorText", L"#333333");
  SetTip(panel, L"filename", ShownPath(e->path));
  SetCell(panel, L"size", FormatFileSize(e->size));
  SetCell(panel, L"packSize", FormatFileSize(e->packSize));
  SetCell(panel, L"datetime", FormatTime(e->time));
}

tw::ui::ImagePtr CZipAdpter::IconFor(const ArchiveEntry& entry, int pixels) {
  // Icons are cached for one pixel size; a new size drops the whole cache.
  if (pixels != iconPixels_) {
    icons_.clear();
    iconPixels_ = pixels;
  }
  std::wstring key = L"/";
  if (!entry.isDir || entry.goUp) {
    key = entry.extension;
    for (auto& c : key) c = LowerAscii(c);
  }
  // The go-up row uses the folder icon, as directories do, under the key slash.
  if (entry.goUp) key = L"/";
  auto found = icons_.find(key);
  if (found != icons_.end()) return found->second;
  tw::ui::ImagePtr icon = key == L"/" ? GetFolderIcon(pixels) : GetFileTypeIcon(key, pixels);
  // Falls back to the generic icon when no type icon is found, and caches that too so the lookup
  // is not repeated.
  if (!icon) icon = GetGenericFileIcon(pixels);
  icons_[key] = icon;
  return icon;
}

tw::ui::Size CZipAdpter::GetViewDesiredSize(int /*row*/, tw::ui::SWindow* /*itemPanel*/, int width) {
  return {width, 30};
}

void CZipAdpter::ToggleSelect(int row) {
  // Toggles the row and makes it the anchor for a following range selection.
  if (!selection_.erase(row)) selection_.insert(row);
  anchor_ = row;
}

void CZipAdpter::SelectSpan(int from, int to) {
  selection_.clear();
  int last = static_cast<int>(entries_.size()) - 1;
  // Selects the inclusive span in either direction, clamped to the rows; for example, from 5 to 2
  // with 4 rows selects rows 2 and 3.
  for (int i = std::max(0, std::min(from, to)); i <= std::min(last, std::max(from, to)); ++i) selection_.insert(i);
}

// Without an anchor the range is just the clicked row.
void CZipAdpter::SelectRangeTo(int row) { SelectSpan(anchor_ < 0 ? row : anchor_, row); }

void CZipAdpter::SelectSingle(int row) {
  selection_.clear();
  // A negative row clears the selection and the anchor.
  if (row >= 0) selection_.insert(row);
  anchor_ = row;
}

void CZipAdpter::BeginBoxSelect(int row) {
  SelectSingle(row);
}

void CZipAdpter::ExtendBoxSelect(int row) { SelectSpan(anchor_ < 0 ? row : anchor_, row); }

std::vector<ArchiveEntry*> CZipAdpter::SelectedEntries() const {
  std::vector<ArchiveEntry*> out;
  for (int row : selection_) {
    ArchiveEntry* e = EntryAt(row);
    // The go-up row can be selected but is never returned as an entry.
    if (e && !e->goUp) out.push_back(e);
  }
  return out;
}

}  // namespace tw::archive
