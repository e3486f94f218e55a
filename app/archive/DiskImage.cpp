/*
 * Picks the member of a dmg image to read and unpacks only that member. LargestMember scans the
 * items once. UnpackMember extracts just that item's index into a folder, under the last part of
 * its cleaned name, so that the caller can open the copy as the next stage.
 */
#include "app/archive/DiskImage.h"

#include "app/archive/ArchiveNameCleaning.h"
#include "platform/sevenzip/ArchiveError.h"

namespace tw::archive {

namespace sz = tw::sevenzip;

const sz::ArchiveItem& LargestMember(const sz::ArchiveReader& image) {
  const sz::ArchiveItem* largest = nullptr;
  for (const sz::ArchiveItem& item : image.Items()) {
    if (item.isDir) continue;
    // The comparison is strictly greater, so among items of equal size the earliest one stays.
    if (!largest || item.size > largest->size) largest = &item;
  }
  if (!largest && !image.Items().empty()) largest = &image.Items().front();
  if (!largest) throw sz::ArchiveError(sz::ErrorCode::OpenFailed);
  return *largest;
}

std::wstring UnpackMember(sz::ArchiveReader& image, const sz::ArchiveItem& member, const std::wstring& folder,
                          const std::function<bool()>& keepGoing) {
  std::wstring name = ReplaceInvalidPathChars(member.name);
  const std::size_t slash = name.rfind(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  // A name that cleans to nothing or to a dot entry would name no file in the folder, so the
  // member takes a fixed name instead.
  if (name.empty() || name == L"." || name == L"..") name = L"image";
  sz::OperationCallbacks callbacks;
  callbacks.progress = [&](std::uint64_t) { return keepGoing(); };
  image.Extract(folder, {member.index}, callbacks, [&](const sz::ArchiveItem&) { return name; });
  return folder + L"/" + name;
}

}  // namespace tw::archive
