#pragma once
// What the compress dialog offers and how its choices become numbers: the
// formats a source list allows, what each format can do, and the volume size
// of the split choices. Pure functions, so the rules are tested without a window.
#include <cstdint>
#include <string>
#include <vector>

namespace tw::archive {

namespace compress_choices {

// Format numbers as the compress record carries them.
enum Format : int { kZip = 0, k7z = 1, kTar = 2, kGz = 3, kBz2 = 4, kXz = 5, kWim = 6 };

// Item data of the split list: 0 no split, 1 custom, 2..9 presets.
constexpr int kNoSplit = 0;
constexpr int kCustomSplit = 1;
// Volumes below this are refused.
constexpr std::int64_t kMinVolumeSize = 65536;

// One plain file: all seven formats; several paths or a folder: zip, 7z, tar and wim.
std::vector<int> FormatsFor(const std::vector<std::wstring>& files);
std::wstring FormatLabel(int format);
// Only zip and 7z take a password; only 7z encrypts names; tar and wim have one level.
inline bool TakesPassword(int format) { return format == kZip || format == k7z; }
inline bool EncryptsNames(int format) { return format == k7z; }
inline bool HasLevels(int format) { return format != kTar && format != kWim; }

// Labels of the split list (index = item data; 1 is the translated "自定义").
std::vector<std::wstring> SplitLabels();
// Bytes of a split choice; the custom one multiplies the typed decimal value
// (empty, signs and other text count as 0) by the unit (0 B, 1 KB, 2 MB, 3 GB).
// -1 for no split and for unknown item data.
std::int64_t VolumeSize(int splitData, const std::wstring& customText, int unitData);
// The split check of the start button: no split, or at least 64 KB.
inline bool VolumeSizeAccepted(std::int64_t size) { return size == -1 || size >= kMinVolumeSize; }
// The split value as the edit keeps it: cut before the first ".", a lone "0" cleared.
std::wstring FilterSplitValue(const std::wstring& text);

}  // namespace compress_choices

}  // namespace tw::archive
