/*
 * Keeps one lazily created progress connection bound to the desktop entry id. Every method but
 * Release calls Init first, but SetProgress and ClearProgress do nothing until SetWindow has
 * stored a window. Release drops the connection and the window; a later call creates a new
 * connection.
 */
#include "app/core/ui/CTaskbarHelper.h"

namespace tw::core {

namespace {
// The desktop entry that filebind writes; launchers match progress by it.
constexpr const char* kDesktopId = "TWZip.desktop";
}  // namespace

CTaskbarHelper& CTaskbarHelper::Instance() {
  static CTaskbarHelper instance;
  return instance;
}

void CTaskbarHelper::Init() {
  if (!taskbarList) taskbarList = std::make_unique<tw::ui::TaskbarProgress>(kDesktopId);
}

void CTaskbarHelper::SetWindow(tw::HWND hwnd) {
  Init();
  window = hwnd;
  taskbarList->Clear();
}

void CTaskbarHelper::SetProgress(unsigned long long done, unsigned long long total) {
  Init();
  if (!window) return;
  taskbarList->SetProgress(done, total);
}

void CTaskbarHelper::ClearProgress() {
  Init();
  if (window) taskbarList->Clear();
}

void CTaskbarHelper::Release() {
  if (taskbarList && window) taskbarList->Clear();
  taskbarList.reset();
  window = {};
}

}  // namespace tw::core
