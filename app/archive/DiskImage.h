#pragma once
// A disk image (dmg) is read through its largest member, the partition that
// holds the files: the preview lists that member's items and the extraction
// unpacks them, so a choice made in the one names items of the other.
#include <functional>
#include <string>

#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

// The largest file of the image, the first of equal ones; an image of only
// folders gives its first item. Throws ArchiveError(OpenFailed) when the
// image is empty.
const tw::sevenzip::ArchiveItem& LargestMember(const tw::sevenzip::ArchiveReader& image);

// Unpacks the member into the folder under a clean name of its own and
// returns its path. keepGoing is asked as the member goes; false ends it
// with ArchiveError(Aborted).
std::wstring UnpackMember(tw::sevenzip::ArchiveReader& image, const tw::sevenzip::ArchiveItem& member,
                          const std::wstring& folder, const std::function<bool()>& keepGoing);

}  // namespace tw::archive
