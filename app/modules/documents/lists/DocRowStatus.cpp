/*
 * Works out how an Office or PDF row looks from a snapshot of its item. The fields are copied
 * under the item's mutex, and every text, skin and layout value is then derived from the status
 * and queue state without holding the lock.
 */
#include "app/modules/documents/lists/DocRowStatus.h"

#include "platform/base/WideFormat.h"

using namespace tw::ui;

namespace tw::modules::documents {

DocRowStatus DocRowStatusOf(const CPOfficeItem& item, std::wstring (*translate)(const std::wstring&)) {
  DocRowStatus s;
  int status = 0, queue = 0;
  double percent = 0;
  int code = 0;
  std::wstring errorText;
  {
    std::lock_guard lock(item.mutex);
    s.resultSizeText = item.resultSizeText;
    status = item.status.load();
    queue = item.runState.load();
    percent = item.percent.load();
    code = item.code;
    errorText = item.errorText;
  }
  static const wchar_t* const kStartSkins[] = {L"list_btn_start", L"list_btn_cancel", L"list_btn_rerun"};
  // Queue states 0, 1 and 2 pick the start, cancel and rerun skins; any other state leaves the
  // button's skin untouched.
  s.startSkinKnown = queue >= 0 && queue <= 2;
  if (s.startSkinKnown) s.startSkin = kStartSkins[queue];
  // A negative percent shows as 0, and a fraction is cut off, so 99.9 shows as 99.
  s.progress = percent > 0 ? static_cast<int>(percent) : 0;
  if (status < 0 || status > 3) {
    s.known = false;
    return s;
  }
  s.cursor = status == 3 ? L"hand" : L"arrow";
  if (status == 3) s.tooltip = tw::FormatWide(translate(L"错误代码：%d\n错误信息：%s"), code, errorText);
  s.iconShown = status >= 2;
  s.iconSkin = status == 2 ? L"list_icon_success" : status == 3 ? L"list_icon_fail" : L"";
  s.stateTop = status == 0 ? L"14" : L"10";
  s.textLeft = status >= 2 ? L"4" : L"0";
  static const wchar_t* const kClasses[] = {L"ft-wryh-13--ct-017FFF", L"ft-wryh-13--ct-000000",
                                            L"ft-wryh-13--ct-08AF62", L"ft-wryh-13--ct-F64646"};
  // Here the status is 0..3, so the four-entry class table is indexed within range.
  s.textClass = kClasses[status];
  if (status == 0)
    s.text = translate(L"待处理");
  else if (status == 3)
    s.text = translate(L"失败");
  else
    s.text = tw::FormatWide(L"%d %%", s.progress);
  s.progressShown = status != 0;
  s.progressTop = status == 0 ? L"0" : L"4";
  s.progressSkin = status == 3 ? L"list_progress_bar_pos2" : L"list_progress_bar_pos1";
  // Only a running row cannot be edited.
  s.editable = status != 1;
  return s;
}

}  // namespace tw::modules::documents
