#pragma once
// How the Office pages' strength (1..100, larger is stronger) becomes the
// picture quality and the zip level of a repacked document, and how a page's
// settings become that strength.
namespace tw::modules::documents {

inline constexpr int kOfficeDefaultStrength = 50;

// The image library quality of a recompressed picture (PNG may reach 0,
// JPEG never goes below 1).
int OfficePictureQuality(int strength, bool png);
// The zip level (0..9) the package is packed with.
int OfficeZipLevel(int strength);
// Quick mode (model 0) by level, custom mode (model 1) by ratio; anything
// else, and a ratio outside 1..100, keeps `current`.
int OfficeStrengthFromSettings(int model, int level, int ratio, int current = kOfficeDefaultStrength);

}  // namespace tw::modules::documents
