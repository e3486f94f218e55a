/*
 * Stores one contact action behind a mutex; ContactSupport copies it under the lock and calls the
 * copy after releasing it, so the action runs unlocked.
 */
#include "app/ui/dialogs/SupportContact.h"

#include <mutex>

namespace tw::ui {
namespace {

std::mutex gContactMutex;
std::function<void()> gContact;  // guarded by gContactMutex

}  // namespace

void SetSupportContactAction(std::function<void()> action) {
  std::lock_guard lock(gContactMutex);
  gContact = std::move(action);
}

void ContactSupport() {
  std::function<void()> contact;
  {
    std::lock_guard lock(gContactMutex);
    contact = gContact;
  }
  if (contact) contact();
}

}  // namespace tw::ui
