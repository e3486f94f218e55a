/*
 * A modal dialog for one listed video's settings. The constructor copies the item's mode, target
 * rate, source rate, audio rate, duration and percent under the item's mutex. The user then
 * changes them through the mode radios, a slider whose positions stand for 10..100 %, a kbit/s
 * edit, and a link that applies the suggested rate. Each change recomputes the expected size. The
 * slider writes the edit's text, and the edit's change notice moves the slider back. Confirming
 * writes mode, rate and percent back under the same mutex and ends with 1; the close button ends
 * with 8.
 */
#include "app/modules/audiovideo/video/SDlgVideoCompressSetting.h"

#include <algorithm>
#include <string>

#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/video/VideoTargets.h"
#include "app/ui/lists/CPInfoItem.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SSliderBar.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/ui/paint/Scale.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

namespace {

// The slider track width, in design pixels, that the value bubble's offset is computed against.
constexpr int kDialogSliderTrack = 290;
constexpr int kEnKillFocus = tw::ui::EventRENotify::kEnKillFocus;
constexpr int kEnChange = tw::ui::EventRENotify::kEnChange;

// Reads only the leading digits: "250k" gives 250, and "abc" or "" gives 0. It stops before a
// tenth digit step could pass INT64_MAX, keeping the value read so far.
std::int64_t LeadingNumber(const std::wstring& text) {
  std::int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (c - L'0');
  }
  return value;
}

}  // namespace

SDlgVideoCompressSetting::SDlgVideoCompressSetting(CPInfoItem& item, std::int64_t suggested)
    : SDlgBase(L"LAYOUT:dlg_video_compress_setting"), item_(item), suggested_(suggested) {
  // The same mutex that OnCompress takes to write these fields back.
  std::lock_guard lock(item.mutex);
  mode_ = item.mode;
  bitRate_ = item.targetVideoBps;
  sourceKbps_ = item.videoKbps;
  audioBps_ = item.targetAudioBps;
  duration_ = item.duration;
  percent_ = item.percent;
}

tw::ui::SSliderBar* SDlgVideoCompressSetting::Slider() { return FindChildByName2<tw::ui::SSliderBar>(L"video_slider"); }

tw::LRESULT SDlgVideoCompressSetting::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_INITDIALOG) {
    // The base handles the message first, so the child elements exist before OnInitDialog looks
    // them up.
    SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    OnInitDialog();
    return 1;
  }
  if (msg == tw::ui::WM_DPICHANGED) {
    const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    // After a DPI change the window is grown again to the design size at the new scale.
    FitToContent();
    return r;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgVideoCompressSetting::OnInitDialog() {
  FitToContent();
  // Shown in kbit/s, truncated: 1500999 bit/s shows as "1500".
  if (auto* w = FindChildByName(L"suggest_bitrate")) w->SetWindowText(std::to_wstring(suggested_ / 1000));
  if (auto* slider = Slider()) {
    slider->SetRange(0, 90);
    // The position is the percent minus 10, clamped: 70 gives 60, 5 gives 0 (shown as 10%), and
    // 150 gives 90.
    slider->SetValue(std::clamp(percent_ - 10, 0, 90));
  }
  SetEditRate(bitRate_);
  ShowExpectedSize();
  // Every mode other than 0 or 2 checks the balanced radio.
  const wchar_t* radio = mode_ == 0 ? L"rdoVideoQuick" : mode_ == 2 ? L"rdoVideoQuality" : L"rdoVideoBlance";
  if (auto* w = FindChildByName(radio)) w->SetCheck(true);
  UpdateSliderLabel();
  // Set last, so the edit change notices raised by SetEditRate above are ignored by OnBitrateEdit.
  initialised_ = true;
}

void SDlgVideoCompressSetting::FitToContent() {
  UpdateLayout();
  const tw::ui::Rect pad = GetRoot() ? GetRoot()->GetPaddingPx() : tw::ui::Rect{};
  const int needW = tw::ui::ScaleByDpi(kDesignWidth, GetScale()) + pad.left + pad.right;
  const int needH = tw::ui::ScaleByDpi(kDesignHeight, GetScale()) + pad.top + pad.bottom;
  const tw::ui::Rect r = GetWindowRect();
  // The window only grows to the DPI-scaled design size plus the root's padding; it never shrinks.
  if (r.Width() < needW || r.Height() < needH)
    MoveWindow(r.left, r.top, std::max(r.Width(), needW), std::max(r.Height(), needH));
  UpdateLayout();
  // Centred on the owner, or on the recall manager's parent window when there is no owner.
  CenterWindow(GetOwnerWindow() ? GetOwnerWindow() : CDlgRecallMgr::Instance().GetParentWindow());
}

void SDlgVideoCompressSetting::UpdateSliderLabel() {
  const int v = Slider() ? Slider()->GetValue() : 0;
  if (auto* img = FindChildByName(L"video_slider_tooltip_img"))
    img->SetAttribute(L"pos", FormatWString(L"%d,0,@34,@20", SliderBubbleX(v, kDialogSliderTrack)));
  if (auto* text = FindChildByName(L"video_slider_tooltip_text")) text->SetWindowText(FormatWString(L"%d%%", v + 10));
}

void SDlgVideoCompressSetting::ShowExpectedSize() {
  if (auto* w = FindChildByName(L"txt_estimatedsize"))
    w->SetWindowText(FormatFileSize(ExpectedVideoBytes(bitRate_, audioBps_, duration_)));
}

void SDlgVideoCompressSetting::SetEditRate(std::int64_t bps) {
  if (auto* edit = FindChildByName(L"edit_bitrate")) edit->SetWindowText(std::to_wstring(bps / 1000));
}

void SDlgVideoCompressSetting::OnSliderPos(int position) {
  // A position above 90 counts as 90. Position 50 gives 60 %, which on a 2000 kbit/s source is
  // 1200000 bit/s.
  const int percent = std::min(position, 90) + 10;
  bitRate_ = VideoTargetBps(percent, sourceKbps_);
  ShowExpectedSize();
  SetEditRate(bitRate_);
  UpdateSliderLabel();
}

void SDlgVideoCompressSetting::OnApply() {
  // Only the rate and edit change here. Setting the edit's text raises its change notice, and
  // OnBitrateEdit then moves the slider.
  bitRate_ = suggested_;
  ShowExpectedSize();
  SetEditRate(bitRate_);
}

void SDlgVideoCompressSetting::OnBitrateEdit(int code) {
  if (!initialised_ || (code != kEnChange && code != kEnKillFocus)) return;
  auto* edit = FindChildByName(L"edit_bitrate");
  if (!edit) return;
  const std::int64_t k = LeadingNumber(edit->GetWindowText());
  // Nothing usable was typed: the size shows "-- B", while bitRate_ and the slider keep their last
  // values.
  if (k < 1) {
    if (auto* w = FindChildByName(L"txt_estimatedsize")) w->SetWindowText(L"-- B");
    UpdateSliderLabel();
    return;
  }
  // A source whose rate is unknown (one that states no length) sets no ceiling.
  if (code == kEnKillFocus && sourceKbps_ > 0 && k > sourceKbps_) {
    edit->SetWindowText(std::to_wstring(sourceKbps_));  // its change notice comes back here
    return;
  }
  bitRate_ = k * 1000;
  ShowExpectedSize();
  // For example, 900000 bit/s on a 1800 kbit/s source gives 90000000 / 1800000 - 10 = 40.
  if (auto* slider = Slider()) slider->SetValue(SliderPosForBitrate(bitRate_, sourceKbps_));
  UpdateSliderLabel();
}

void SDlgVideoCompressSetting::OnCompress() {
  const int state = item_.runState.load();
  // Only run states 0 and 2 accept new settings; any other state shows the busy tip and closes
  // with 8, as the close button does.
  if (state != 0 && state != 2) {
    ShowBusyTip();
    EndDialog(8);
    return;
  }
  auto* edit = FindChildByName(L"edit_bitrate");
  // A missing edit or a leading number below 1 keeps the dialog open with an error tip, and focus
  // goes to the edit when it exists.
  if (!edit || LeadingNumber(edit->GetWindowText()) < 1) {
    if (auto prompt = GetUserPrompt())
      prompt->ShowTip({TrText(L"错误"), {TrText(L"比特率参数异常，请重新输入！")}, TrText(L"确认"), L""});
    if (edit) SetFocusElement(edit);
    return;
  }
  {
    std::lock_guard lock(item_.mutex);
    item_.mode = mode_;
    item_.targetVideoBps = bitRate_;
    // The percent comes from the slider's position: position 40 stores 50.
    item_.percent = (Slider() ? Slider()->GetValue() : 0) + 10;
  }
  EndDialog(1);
}

void SDlgVideoCompressSetting::OnEvent(tw::ui::EventArgs& evt) {
  const std::wstring& name = evt.senderName;
  if (evt.id == tw::ui::kEvtCmd) {
    // Marked handled up front and cleared again when no name matches, so the base class still
    // receives unmatched commands.
    evt.handled = true;
    if (name == L"btn_close") return EndDialog(8);
    if (name == L"btn_compress") return OnCompress();
    if (name == L"link_apply") return OnApply();
    if (name == L"rdoVideoQuick") return OnModeChanged(0);
    if (name == L"rdoVideoBlance") return OnModeChanged(1);
    if (name == L"rdoVideoQuality") return OnModeChanged(2);
    evt.handled = false;
  } else if (evt.id == tw::ui::kEvtSliderPos && name == L"video_slider") {
    evt.handled = true;
    return OnSliderPos(Slider() ? Slider()->GetValue() : 0);
  } else if (evt.id == tw::ui::kEvtRENotify && name == L"edit_bitrate") {
    evt.handled = true;
    return OnBitrateEdit(static_cast<tw::ui::EventRENotify&>(evt).code);
  }
  // Reached only by events that no branch above handled.
  SDlgBase::OnEvent(evt);
}

}  // namespace tw::modules::audiovideo
