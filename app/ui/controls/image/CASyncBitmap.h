#pragma once
// The picture of a remote image control, shared between the control (which
// paints it on the UI thread) and its load tasks (which replace it on the
// control's worker). The mutex guards the picture and the target fields;
// the enabled flag is atomic.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "app/core/tasks/CStateUtil.h"
#include "platform/ui/paint/Image.h"

namespace tw::ui {

class CASyncBitmap : public core::CStateUtil {
 public:
  // The most a picture's bytes may take, from a file or from the network.
  static constexpr std::size_t kMaxBytes = 8u << 20;

  // A new reference, or null when disabled or empty.
  ui::ImagePtr Get() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_.load() != 0; }
  void SetTarget(int width, int height, bool keepShape);
  // Each answers whether a picture is now held. Data that reaches the
  // holder replaces the picture even when it cannot be decoded.
  bool LoadFromMemory(std::string_view bytes);
  // A regular file of at most kMaxBytes; anything else (a FIFO, a device)
  // is refused without blocking.
  bool LoadFromFile(const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::atomic<int> enabled_{1};
  int width_ = 0;          // guarded by mutex_
  int height_ = 0;         // guarded by mutex_
  bool keepShape_ = true;  // guarded by mutex_
  ui::ImagePtr picture_;   // guarded by mutex_
};

// A copy of the picture cut to the ellipse inscribed in it, transparent outside.
ui::ImagePtr CutToCircle(const ui::Image& image);

}  // namespace tw::ui
