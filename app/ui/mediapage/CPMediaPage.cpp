/*
 * Builds the media page's compress adapter around its analysis queue and handles the queue's
 * reports, which arrive as posted main-window messages carrying the item's sequence id.
 */
#include "app/ui/mediapage/CPMediaPage.h"

#include "app/core/text/TextUtil.h"
#include "app/ui/missions/MediaAnalysis.h"

using namespace tw::core;

namespace tw::ui {

CPMediaPage::CPMediaPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, int module, const ListPageNames& names)
    : TListPage(main, part, names),
      analysis_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); }),
      module_(module) {}

void CPMediaPage::MakeMediaAdapter(CPIControler* controller) {
  MakeAdapter([this, controller](tw::ui::SWindow* emptyHint, tw::ui::SWindow* panel) {
    return std::make_shared<CPCompressAdapter>(emptyHint, panel, controller, &analysis_,
                                               [](CPInfoItem& item) { return AnalyseMediaItem(item); });
  });
}

tw::LRESULT CPMediaPage::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg != UM_MEDIA_ANALYSED) return TListPage::OnUserMessage(msg, wParam, lParam);
  if (closing_) return 1;
  // An item removed since its analysis began has no row, so ItemAt(-1) yields null and the report
  // is dropped.
  const InfoItemPtr item = adapter_->ItemAt(adapter_->RowOfSeq(static_cast<std::uint64_t>(lParam)));
  if (!item) return 0;
  // A nonzero result is a failed analysis: the item leaves the list and the page names its path.
  if (wParam != 0) {
    const std::wstring path = adapter_->RemoveItem(item.get());
    Refresh();
    if (!path.empty()) PageTip(FormatWString(TrText(L"%s,文件解析失败"), path), false, L"确定");
  } else {
    OnItemAnalysed(*item);
    adapter_->RedrawRows();
  }
  return 0;
}

}  // namespace tw::ui
