/*
 * Sends synchronously to the current window, which is read atomically at each call, so once the
 * page clears it, later reports are dropped with 0.
 */
#include "app/modules/imagegif/image/ImageTaskWindow.h"

#include "platform/win/Messages.h"

namespace tw::modules::imagegif {

tw::LRESULT ImageTaskWindow::Send(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) const {
  const tw::HWND window = window_.load();
  return window ? tw::SendMessage(window, msg, wParam, lParam) : 0;
}

}  // namespace tw::modules::imagegif
