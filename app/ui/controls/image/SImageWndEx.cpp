/*
 * Shows a skinned image control with a picture fetched in the background drawn on top. Attributes
 * set timeouts and drawing options. The "url" attribute starts a load right away by queueing a
 * CLoadFile task, given the shared holder, on the control's one-worker pool. HandleLoadedMessage
 * redraws the control named in a UM_REMOTE_IMAGE_LOADED message. OnPaint draws the skin, then the
 * holder's picture stretched, at its own size or repeated.
 */
#include "app/ui/controls/image/SImageWndEx.h"

#include "app/ui/controls/AttrValues.h"

#include <atomic>
#include <cmath>

#include "app/core/ui/WindowMessages.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/layout/ValueParse.h"

using namespace tw::core;

namespace tw::ui {

using ui::AttrResult;
using ui::IEquals;

namespace {
// Shared by every control, so task names "1", "2", and so on never repeat within the process.
std::atomic<int> gLoadCounter{0};

// Anything above 3 maps to the best filter.
cairo_filter_t CairoFilter(std::uint8_t quality) {
  switch (quality) {
    case 0: return CAIRO_FILTER_NEAREST;
    case 1: return CAIRO_FILTER_FAST;
    case 2: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BEST;
  }
}
}  // namespace

// One worker makes queued loads run one after another.
SImageWndEx::SImageWndEx() : pool_(std::make_unique<CTaskManager>()) { pool_->SetMaxWorkers(1); }

// The pool goes first: it cancels the loads and joins the worker.
SImageWndEx::~SImageWndEx() { pool_.reset(); }

bool SImageWndEx::HandleLoadedMessage(UINT msg, WPARAM, LPARAM lParam) {
  if (msg != UM_REMOTE_IMAGE_LOADED) return false;
  // lParam carries the element handle; if the control is gone or is of another type, nothing is
  // redrawn but the message still counts as handled.
  if (auto* control = dynamic_cast<SImageWndEx*>(ui::SWindow::FromHandle(static_cast<int>(lParam)))) {
    control->Invalidate();
  }
  return true;
}

AttrResult SImageWndEx::OnAttribute(std::wstring_view name, std::wstring_view value) {
  auto integer = [&](int& out) { return TakeInt(value, out); };
  if (IEquals(name, L"url")) {
    StartLoad(std::wstring(value));
    return AttrResult::Ok;
  }
  if (IEquals(name, L"url_toconn")) return integer(settings_.connectMs);
  if (IEquals(name, L"url_tosend")) return integer(settings_.sendMs);
  if (IEquals(name, L"url_torecv")) return integer(settings_.receiveMs);
  if (IEquals(name, L"url_retries")) return integer(settings_.retries);
  if (IEquals(name, L"url_changeLoad")) {
    int v = 0;
    AttrResult r = integer(v);
    // An unparsable value is refused and leaves the flag as it was; any nonzero number turns it
    // on.
    if (r == AttrResult::Ok) changeLoad_ = v != 0;
    return r;
  }
  if (IEquals(name, L"keepSkinRatio")) {
    keepSkinRatio_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"wndShapeChange")) {
    wndShapeChange_ = ui::ParseBool(value);
    return AttrResult::Ok;
  }
  if (IEquals(name, L"filter")) {
    static constexpr const wchar_t* kNames[] = {L"none", L"low", L"medium", L"high"};
    for (std::uint8_t i = 0; i < 4; ++i) {
      // Values are matched case-sensitively, unlike attribute names, so "High" is refused.
      if (value == kNames[i]) {
        filter_ = i;
        return AttrResult::Ok;
      }
    }
    return AttrResult::Refused;
  }
  if (IEquals(name, L"shape")) {
    if (value == L"none") circle_ = false;
    else if (value == L"circle") circle_ = true;
    else return AttrResult::Refused;
    return AttrResult::Ok;
  }
  // Any integer is taken, but OnPaint draws the picture only for 0 (stretched), 1 (own size from
  // the top-left) and 2 (repeated).
  if (IEquals(name, L"tile")) return integer(tile_);
  return SImageWnd::OnAttribute(name, value);
}

void SImageWndEx::StartLoad(const std::wstring& url) {
  // With "url_changeLoad" set, naming the current address again starts no load.
  if (changeLoad_ && url == url_) return;
  ui::Size desired = GetDesiredSize(-1, -1);
  holder_->SetEnabled(!url.empty());
  holder_->SetTarget(desired.cx, desired.cy, !circle_);
  ui::SHostWnd* host = GetHost();
  auto task = std::make_shared<CLoadFile>(host ? host->GetHwnd() : nullptr, url, holder_, GetHandle(), settings_);
  url_ = url;
  ++loadsStarted_;
  pool_->AddTask(std::to_wstring(++gLoadCounter), std::move(task));
}

void SImageWndEx::OnScaleChanged(int scale) {
  SImageWnd::OnScaleChanged(scale);
  if (!url_.empty()) {
    // The desired size depends on the scale, so the picture is requested again. changeLoad_ is
    // cleared for the call so the unchanged address isn't skipped, then restored.
    bool changeLoad = changeLoad_;
    changeLoad_ = false;
    StartLoad(url_);
    changeLoad_ = changeLoad;
  }
}

void SImageWndEx::DrawSkin(ui::Canvas& canvas) {
  ui::SkinPtr skin = GetSkin();
  if (!keepSkinRatio_ || !skin) {
    DrawBackground(canvas);
    return;
  }
  ui::Rect c = GetClientRect();
  ui::Size sz = skin->GetSkinSize();
  // A skin with no size draws nothing, which also keeps the ratio below from dividing by zero.
  if (sz.cx <= 0 || sz.cy <= 0) return;
  int w = sz.cx, h = sz.cy;
  // Only a skin larger than the client area is shrunk, keeping its ratio: a 100x200 skin in a
  // 150x150 client first gives w 150 and h 300, which is too tall, so it becomes h 150 and w 75.
  if (c.Width() < sz.cx || c.Height() < sz.cy) {
    double ratio = static_cast<double>(sz.cx) / sz.cy;
    w = c.Width();
    h = static_cast<int>(w / ratio);
    if (h > c.Height()) {
      h = c.Height();
      w = static_cast<int>(h * ratio);
    }
  }
  // A skin that fits is drawn at its own size, centred.
  int x = c.left + (c.Width() - w) / 2, y = c.top + (c.Height() - h) / 2;
  skin->Draw(canvas, {x, y, x + w, y + h}, 0);
}

void SImageWndEx::OnPaint(ui::Canvas& canvas) {
  ui::Rect c = GetClientRect();
  canvas.Save();
  // The ellipse clip needs both "wndShapeChange" and shape "circle", and it covers the skin as
  // well as the picture.
  if (wndShapeChange_ && circle_) canvas.ClipEllipse(c);
  DrawSkin(canvas);
  ui::ImagePtr picture = holder_->Get();
  if (picture && !c.IsEmpty() && picture->Width() > 0 && picture->Height() > 0) {
    cairo_t* cr = canvas.Cairo();
    cairo_save(cr);
    cairo_rectangle(cr, c.left, c.top, c.Width(), c.Height());
    cairo_clip(cr);
    if (tile_ == 0 || tile_ == 1 || tile_ == 2) {
      cairo_translate(cr, c.left, c.top);
      // Each axis is scaled separately, so the aspect ratio isn't kept: a 50x25 picture in a
      // 100x100 client is scaled 2 by 4.
      if (tile_ == 0) cairo_scale(cr, static_cast<double>(c.Width()) / picture->Width(),
                                  static_cast<double>(c.Height()) / picture->Height());
      cairo_set_source_surface(cr, picture->Surface(), 0, 0);
      cairo_pattern_t* pattern = cairo_get_source(cr);
      cairo_pattern_set_filter(pattern, CairoFilter(filter_));
      if (tile_ == 2) cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_paint(cr);
    }
    cairo_restore(cr);
  }
  canvas.Restore();
}

}  // namespace tw::ui
