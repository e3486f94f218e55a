#pragma once
// How the main window owns the archive dialogs and jobs and releases them.
#include <cstdint>

namespace tw::archive {

class IWindowHandle {
 public:
  virtual ~IWindowHandle();
  virtual void SetWindow(std::uintptr_t owner) { this->owner = owner; }
  virtual std::uintptr_t GetWindow() const { return owner; }
  virtual void Close() = 0;

 protected:
  // The id the release message carries: all bits set until the main window
  // registers the object and gives it one (never reused).
  std::uintptr_t owner = ~std::uintptr_t{0};
};

}  // namespace tw::archive
