#include "app/ui/controls/web/SWkeWebkit.h"

#include "app/ui/controls/AttrValues.h"

#include "app/core/ui/WindowMessages.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/win/Messages.h"

namespace tw::shell {

std::wstring SWkeWebkit::RunScript(std::wstring_view) { return kNotAvailable; }

ui::AttrResult SWkeWebkit::OnAttribute(std::wstring_view name, std::wstring_view value) {
  if (ui::IEquals(name, L"url")) {
    if (changeLoad_ && value == url_) return ui::AttrResult::Ok;
    url_ = std::wstring(value);
    Load();
    return ui::AttrResult::Ok;
  }
  if (ui::IEquals(name, L"url_changeLoad")) {
    int v = 0;
    if (TakeInt(value, v) != ui::AttrResult::Ok) return ui::AttrResult::Refused;
    changeLoad_ = v != 0;
    return ui::AttrResult::Ok;
  }
  if (ui::IEquals(name, L"corner")) {
    Invalidate();
    return TakeInt(value, corner_);
  }
  return SWindow::OnAttribute(name, value);
}

void SWkeWebkit::Load() {
  if (url_.empty()) return;
  // No engine: the load fails at once, as a load the engine could not do.
  if (ui::SHostWnd* host = GetHost(); host && host->GetHwnd()) {
    tw::PostMessage(host->GetHwnd(), UM_WEBVIEW_RESULT, static_cast<WPARAM>(kResultFailed),
                    static_cast<LPARAM>(GetHandle()));
  }
  EventWkeNotify evt;
  evt.code = kCodeLoadFailed;
  FireEvent(evt);
}

void SWkeWebkit::OnPaint(ui::Canvas& canvas) {
  canvas.Save();
  if (corner_ > 0) canvas.ClipRoundRect(GetClientRect(), corner_);
  DrawBackground(canvas);
  canvas.Restore();
}

}  // namespace tw::shell
