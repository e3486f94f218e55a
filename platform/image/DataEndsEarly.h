#pragma once
// Whether a picture's bytes end before the data its header describes, for
// the formats whose decoder fills what a cut file lacks without a word
// (black or blank rows): SGI with run-length rows, whose tables give every
// row's place, and OpenEXR, whose chunks are read here as its decoder
// reads them, in bands of rows.
#include <string>

namespace tw::image {

bool SgiDataEndsEarly(const std::string& bytes);
bool ExrDataEndsEarly(const std::string& bytes);

}  // namespace tw::image
