/*
 * Turns the strength into a picture quality and a zip level, and turns a page's mode, level and
 * ratio into a strength.
 */
#include "app/modules/documents/office/OfficeStrength.h"

#include <algorithm>

namespace tw::modules::documents {

namespace {
constexpr int kQualityBase = 70;
}

int OfficePictureQuality(int strength, bool png) {
  // Q is kept in single precision on purpose: 0.9f falls just below 0.9, so
  // strength 10 gives 62, not 63.
  const float q = static_cast<float>(std::max(100 - strength, 1)) / 100.0f;
  // Strength 50 gives 70 × 0.5 = 35. Strength 100 or more is clamped to 1, giving 0.7 and so 0:
  // PNG keeps the 0, and JPEG is raised to 1.
  const int quality = static_cast<int>(kQualityBase * static_cast<double>(q));
  return png ? quality : std::max(quality, 1);
}

// Bands of twenty: 9 gives 0, 50 gives 5, 95 gives 9.
int OfficeZipLevel(int strength) {
  if (strength < 10) return 0;
  if (strength < 30) return 1;
  if (strength < 50) return 3;
  if (strength < 70) return 5;
  if (strength < 90) return 7;
  return 9;
}

int OfficeStrengthFromSettings(int model, int level, int ratio, int current) {
  if (model == 0) {
    // Quick levels 0, 1 and 2 give 100, 50 and 10, so "high" is the strongest.
    if (level == 0) return 100;
    if (level == 2) return 10;
    return 50;
  }
  if (model == 1) return ratio >= 1 && ratio <= 100 ? ratio : current;
  return 50;
}

}  // namespace tw::modules::documents
