/*
 * Gives a program window timers through a hidden child element of its tree. Attach inserts the
 * element into the host's root once. Set and Kill start and stop timers on it, and running_
 * records the ids set through this object. Timer messages reach the element's OnTimer, which
 * forwards each id to the callback.
 */
#include "app/ui/windows/CWindowClock.h"

#include <algorithm>
#include <memory>

namespace tw::ui {

namespace {

class CClockElement : public tw::ui::SWindow {
 public:
  explicit CClockElement(CWindowClock::Callback callback) : callback_(std::move(callback)) { SetVisible(false); }

 protected:
  void OnTimer(tw::UINT_PTR id) override {
    // The callback may destroy the window and this element with it.
    auto callback = callback_;
    callback(id);
  }

 private:
  CWindowClock::Callback callback_;
};

}  // namespace

void CWindowClock::Attach(tw::ui::SHostWnd& host, Callback callback) {
  // A stored handle that no longer resolves lets Attach insert a new element.
  if (element_ && tw::ui::SWindow::FromHandle(element_)) return;
  tw::ui::SWindow* root = host.GetRoot();
  if (!root) return;
  auto element = std::make_unique<CClockElement>(std::move(callback));
  // Only the handle is kept and resolved on each use, so a destroyed element makes Set fail.
  element_ = root->InsertChild(std::move(element))->GetHandle();
}

bool CWindowClock::Set(tw::UINT_PTR id, tw::UINT elapseMs) {
  auto* element = tw::ui::SWindow::FromHandle(element_);
  if (!element || !element->SetTimer(id, elapseMs)) return false;
  // A restarted id keeps a single entry.
  if (!IsRunning(id)) running_.push_back(id);
  return true;
}

void CWindowClock::Kill(tw::UINT_PTR id) {
  if (auto* element = tw::ui::SWindow::FromHandle(element_)) element->KillTimer(id);
  // The id is dropped from running_ even when the element is gone.
  std::erase(running_, id);
}

bool CWindowClock::IsRunning(tw::UINT_PTR id) const {
  return std::find(running_.begin(), running_.end(), id) != running_.end();
}

}  // namespace tw::ui
