#pragma once
// Whether a picture has at most a given number of distinct colours. Counting
// stops at the first colour over the limit, so a photograph answers after a
// few pixels instead of after a full histogram.
#include <Magick++.h>

#include <cstddef>
#include <functional>

namespace tw::image {

// The number of distinct colours when it is at most `limit`; anything above
// `limit` means more, or not known (the picture unreadable, or the count
// stopped). keepGoing is asked every few rows; a false answer stops the count.
std::size_t CountColorsUpTo(const Magick::Image& image, std::size_t limit, const std::function<bool()>& keepGoing);

// keepGoing is asked every few rows; a false answer ends the count with false.
bool HasAtMostColors(const Magick::Image& image, std::size_t limit, const std::function<bool()>& keepGoing);

}  // namespace tw::image
