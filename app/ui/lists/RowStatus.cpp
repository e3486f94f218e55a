/*
 * Derives a media row's status cell from the item's atomic result and run state. It first sets the
 * look of the outcome (pending, done or failed), then lets a running row override it, and finally
 * picks the start button's skin and tip from the run state.
 */
#include "app/ui/lists/RowStatus.h"

#include "platform/base/WideFormat.h"

namespace tw::ui {

RowStatus RowStatusOf(const CPInfoItem& item, std::wstring (*translate)(const std::wstring&)) {
  RowStatus s;
  const int result = item.result.load();
  const int runState = item.runState.load();
  s.progress = item.progress.load();
  s.cursor = L"arrow";
  s.stateTop = L"10";
  s.textLeft = L"4";
  s.progressTop = L"4";
  s.progressShown = true;
  if (result == 1) {
    s.text = tw::FormatWide(L"%d %%", s.progress);
    s.textClass = L"ft-wryh-13--ct-08AF62";
    s.iconShown = true;
    s.iconSkin = L"list_icon_success";
  } else if (result == 2) {
    // The error code and text are read together under the item's mutex.
    std::lock_guard lock(item.mutex);
    s.tooltip = tw::FormatWide(translate(L"错误代码：%d\n错误信息：%s"), item.code, item.errorText);
    s.cursor = L"hand";
    s.text = translate(L"失败");
    s.textClass = L"ft-wryh-13--ct-F64646";
    s.iconShown = true;
    s.iconSkin = L"list_icon_fail";
  } else {
    s.text = translate(L"待处理");
    s.textClass = L"ft-wryh-13--ct-017FFF";
    s.stateTop = L"14";
    s.textLeft = L"0";
    s.progressTop = L"0";
    s.progressShown = false;
  }
  s.progressSkin = result == 2 ? L"list_progress_bar_pos2" : L"list_progress_bar_pos1";
  // A queued or running row overrides the outcome look: no tooltip or icon, progress shown, and
  // the remove and settings buttons disabled.
  if (runState == 1) {
    s.tooltip.clear();
    s.cursor = L"arrow";
    s.iconShown = false;
    s.text = tw::FormatWide(L"%d %%", s.progress);
    s.textClass = L"ft-wryh-13--ct-000000";
    s.stateTop = L"10";
    s.textLeft = L"0";
    s.progressTop = L"4";
    s.progressShown = true;
    s.editable = false;
  }
  static const wchar_t* const kStartSkins[] = {L"list_btn_start", L"list_btn_cancel", L"list_btn_rerun"};
  static const wchar_t* const kStartTips[] = {L"Start", L"End", L"Restart"};
  // Run states outside 0 to 2 fall back to 0, so runState 5 picks list_btn_start and Start and the
  // table index stays in range.
  const int st = runState >= 0 && runState <= 2 ? runState : 0;
  s.startSkin = kStartSkins[st];
  s.startTip = kStartTips[st];
  return s;
}

}  // namespace tw::ui
