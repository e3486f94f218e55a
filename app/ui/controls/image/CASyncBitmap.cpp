/*
 * Keeps the decoded picture behind a mutex, with an atomic enabled flag. Loads decode outside the
 * lock and publish the result in one locked step, so painting waits only for a pointer copy.
 * CutToCircle clips a picture to its inscribed ellipse with cairo.
 */
#include "app/ui/controls/image/CASyncBitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/DebugOutput.h"

namespace tw::ui {

ui::ImagePtr CASyncBitmap::Get() const {
  if (!IsEnabled()) return nullptr;
  std::lock_guard lock(mutex_);
  return picture_;
}

void CASyncBitmap::SetEnabled(bool enabled) {
  enabled_ = enabled ? 1 : 0;
  // Disabling drops the held picture; enabling leaves the holder empty until the next load.
  if (enabled) return;
  std::lock_guard lock(mutex_);
  picture_.reset();
}

void CASyncBitmap::SetTarget(int width, int height, bool keepShape) {
  std::lock_guard lock(mutex_);
  width_ = width;
  height_ = height;
  keepShape_ = keepShape;
}

bool CASyncBitmap::LoadFromMemory(std::string_view bytes) {
  if (!IsEnabled()) return Get() != nullptr;
  if (bytes.empty() || bytes.size() > kMaxBytes) return false;
  bool keepShape;
  {
    std::lock_guard lock(mutex_);
    // The old picture is cleared before decoding, so a failed decode leaves no picture held.
    picture_.reset();
    keepShape = keepShape_;
  }
  ui::ImagePtr image = ui::Image::Decode(bytes);
  if (image && !keepShape) image = CutToCircle(*image);
  if (!image) return false;
  std::lock_guard lock(mutex_);
  picture_ = std::move(image);
  AddState(1);
  return true;
}

bool CASyncBitmap::LoadFromFile(const std::string& path) {
  if (!IsEnabled()) return Get() != nullptr;
  // O_NONBLOCK keeps the open from hanging on a FIFO. fstat then refuses anything but a regular
  // file of at most kMaxBytes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxBytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      // A read interrupted by EINTR is retried; end of file or an error stops the loop, and the
      // string is then cut to what was read.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  } else {
    tw::OutputDebugText("remote image: not a regular file of at most 8 MiB: " + path);
  }
  ::close(fd);
  return ok && LoadFromMemory(bytes);
}

ui::ImagePtr CutToCircle(const ui::Image& image) {
  int w = image.Width(), h = image.Height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  // The scaled unit circle becomes the inscribed ellipse. Restoring the matrix before clipping
  // lets the picture be painted at its own size.
  cairo_save(cr);
  cairo_translate(cr, w / 2.0, h / 2.0);
  cairo_scale(cr, w / 2.0, h / 2.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
  cairo_restore(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_clip(cr);
  cairo_set_source_surface(cr, image.Surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return std::make_shared<ui::Image>(s);
}

}  // namespace tw::ui
