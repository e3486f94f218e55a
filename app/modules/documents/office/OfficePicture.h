#pragma once
// One picture of an unpacked package, recompressed in place through the
// image library: the new copy is written beside it and replaces it only
// when it is not larger; a picture that cannot be recompressed stays as it
// was.
#include <string>

namespace tw::modules::documents {

// ".jpg", ".jpeg" or ".png" in any case.
bool IsOfficePicture(const std::wstring& path);

// True when the picture was replaced by its recompressed copy.
bool RecompressOfficePicture(const std::wstring& picture, int strength);

// Makes sure the image library is started (once per process), with its
// cache in the image module's folder; false when it cannot be.
bool EnsureImageLibrary();

}  // namespace tw::modules::documents
