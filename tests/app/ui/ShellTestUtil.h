#pragma once
// Helpers of the shell's window tests: snapshots of a host window and counts
// of coloured pixels in a region, for checks that do not depend on exact
// pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/offscreen/OffscreenSurface.h"
#include "platform/ui/offscreen/OffscreenWindowSystem.h"
#include "platform/ui/host/SHostWnd.h"

namespace twtest {

inline bool NearColor(tw::ui::Color a, tw::ui::Color b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// Pixels of the region (clipped to the surface) that differ clearly from the
// background colour.
inline int CountInk(const tw::ui::OffscreenSurface& s, const tw::ui::Rect& region, tw::ui::Color background) {
  int n = 0;
  for (int y = std::max(0, region.top); y < std::min(s.GetSize().cy, region.bottom); ++y) {
    for (int x = std::max(0, region.left); x < std::min(s.GetSize().cx, region.right); ++x) {
      if (!NearColor(s.Pixel(x, y), background, 60)) ++n;
    }
  }
  return n;
}

// Pixels of the region close to a colour.
inline int CountColor(const tw::ui::OffscreenSurface& s, const tw::ui::Rect& region, tw::ui::Color color,
                      int tolerance = 24) {
  int n = 0;
  for (int y = std::max(0, region.top); y < std::min(s.GetSize().cy, region.bottom); ++y) {
    for (int x = std::max(0, region.left); x < std::min(s.GetSize().cx, region.right); ++x) {
      if (NearColor(s.Pixel(x, y), color, tolerance)) ++n;
    }
  }
  return n;
}

// Paints the host's window now.
inline const tw::ui::OffscreenSurface* Snapshot(tw::ui::SHostWnd& host, const std::string& keepAs = {}) {
  auto* window = dynamic_cast<tw::ui::OffscreenWindow*>(host.NativeWindow());
  if (!window) return nullptr;
  const tw::ui::OffscreenSurface* s = window->Snapshot();
  if (s && !keepAs.empty()) {
    if (const char* dir = std::getenv("TW_UI_SNAPSHOT_DIR")) s->WritePng(std::string(dir) + "/" + keepAs);
  }
  return s;
}

inline tw::ui::OffscreenWindow* Offscreen(tw::ui::SHostWnd& host) {
  return dynamic_cast<tw::ui::OffscreenWindow*>(host.NativeWindow());
}

}  // namespace twtest
