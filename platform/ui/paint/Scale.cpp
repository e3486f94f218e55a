/*
 * Keeps the process-wide default unit in an atomic and turns percents and layout lengths into
 * pixels at a window scale.
 */
#include "platform/ui/paint/Scale.h"

#include <atomic>
#include <cmath>

namespace tw::ui {
namespace {
std::atomic<int> gDefaultUnit{static_cast<int>(Unit::Dp)};
}

int ScaleStepOf(int percent) {
  // Examples: 140 gives 125, 120 gives 100, 99 gives 100 and 310 gives 300.
  if (percent >= kScaleMax) return kScaleMax;
  if (percent < kScaleMin + kScaleStep) return kScaleMin;
  return percent / kScaleStep * kScaleStep;
}

int ScaleByDpi(int value, int percent) {
  return static_cast<int>(std::floor(static_cast<float>(value) * static_cast<float>(percent) / 100.0f + 0.5f));
}

Unit DefaultUnit() { return static_cast<Unit>(gDefaultUnit.load()); }
void SetDefaultUnit(Unit unit) { gDefaultUnit.store(static_cast<int>(unit)); }

int Dim::ToPixels(int scale) const {
  // Px values are only rounded, whatever the scale.
  if (unit == Unit::Px) return static_cast<int>(std::lround(value));
  // Example: 10.5 dp at 150 percent gives 15.75; adding 0.5 and taking the floor gives 16.
  return static_cast<int>(std::floor(value * static_cast<float>(scale) / 100.0f + 0.5f));
}

}  // namespace tw::ui
