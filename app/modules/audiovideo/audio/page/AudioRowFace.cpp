/*
 * Maps a row's status, progress and error to the full set of state-column attributes, and a button
 * state to its start-button skin. Every known status starts from the same base values and
 * overrides only what differs, so callers can apply all fields without checking which ones
 * changed.
 */
#include "app/modules/audiovideo/audio/page/AudioRowFace.h"

#include "platform/base/WideFormat.h"

namespace tw::modules::audiovideo {

AudioRowFace AudioRowFaceOf(int status, int percent, int errorCode, const std::wstring& errorMessage,
                            std::wstring (*translate)(const std::wstring&)) {
  AudioRowFace f;
  // textLeft is set before the range check, so even a status outside -2..1 resets the text indent
  // to 0 while known stays false.
  f.textLeft = L"0";
  if (status < -2 || status > 1) return f;
  f.known = true;
  f.cursor = L"arrow";
  f.stateTop = L"10";
  f.progressShown = true;
  f.progressTop = L"4";
  f.progressSkin = L"list_progress_bar_pos1";
  switch (status) {
    case -2:  // converting
      f.text = tw::FormatWide(L"%d %%", percent);
      f.textClass = L"ft-wryh-13--ct-000000";
      f.removable = false;
      break;
    case -1:  // succeeded
      f.iconShown = true;
      f.iconSkin = L"list_icon_success";
      f.text = tw::FormatWide(L"%d %%", percent);
      f.textLeft = L"4";
      f.textClass = L"ft-wryh-13--ct-08AF62";
      break;
    case 0:  // waiting
      f.stateTop = L"14";
      f.text = translate(L"待处理");
      f.textClass = L"ft-wryh-13--ct-017FFF";
      f.progressShown = false;
      f.progressTop = L"0";
      break;
    default:  // 1, failed
      // The translated template takes the code for %d and the message for %s, so code 5 shows as 5
      // on the first line and the message on the second.
      f.tip = tw::FormatWide(translate(L"错误代码：%d\n错误信息：%s"), errorCode, errorMessage);
      f.cursor = L"hand";
      f.iconShown = true;
      f.iconSkin = L"list_icon_fail";
      f.text = translate(L"失败");
      f.textLeft = L"4";
      f.textClass = L"ft-wryh-13--ct-F64646";
      f.progressSkin = L"list_progress_bar_pos2";
      break;
  }
  return f;
}

std::wstring AudioRowButtonSkin(int button) {
  switch (button) {
    case -1:
      return L"list_btn_rerun";
    case 0:
      return L"list_btn_cancel";
    case 1:
      return L"list_btn_start";
    default:
      return {};
  }
}

}  // namespace tw::modules::audiovideo
