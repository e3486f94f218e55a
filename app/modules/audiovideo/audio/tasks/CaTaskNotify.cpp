/*
 * Passes a CaTaskNotify through a posted message as a raw pointer in wParam; ownership moves to
 * the message only when PostMessage succeeds.
 */
#include "app/modules/audiovideo/audio/tasks/CaTaskNotify.h"

#include "platform/win/Messages.h"

namespace tw::modules::audiovideo {

void PostTaskNotify(tw::HWND window, tw::UINT message, std::unique_ptr<CaTaskNotify> notify) {
  const auto wParam = reinterpret_cast<tw::WPARAM>(notify.get());
  if (tw::PostMessage(window, message, wParam, 0)) notify.release();
}

std::unique_ptr<CaTaskNotify> TakeTaskNotify(tw::WPARAM wParam) {
  return std::unique_ptr<CaTaskNotify>(reinterpret_cast<CaTaskNotify*>(wParam));
}

}  // namespace tw::modules::audiovideo
