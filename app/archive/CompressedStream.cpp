#include "app/archive/CompressedStream.h"

#include <sstream>

#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/CArchiveTypeDetector.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/text/TextUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/sevenzip/LzipStream.h"

using namespace tw::core;

namespace tw::archive {

namespace sz = tw::sevenzip;

namespace {

constexpr std::size_t kTarHeader = 512;
// Enough of a stream's start for every mark the detector reads (the last
// optical-disc descriptor lies just below 64 KiB).
constexpr std::size_t kDetectHead = (64 << 10) + 8;

bool HasTarMagic(const std::string& head) { return head.size() >= 262 && head.compare(257, 5, "ustar") == 0; }

// x.tar.gz, x.tgz, x.TAR.Z ...: the stream's own name is a tar's.
bool HasTarName(const std::wstring& archive) { return EndsWith(AsciiLower(sz::DefaultItemName(archive)), L".tar"); }

bool HoldsTar(const std::wstring& archive, const sz::InFormat& format) {
  if (HasTarName(archive)) return true;
  if (format == sz::Formats::Lzip) return HasTarMagic(sz::ReadLzipHead(tw::WideToUtf8Lossy(archive), kTarHeader));
  sz::ArchiveReader stream(archive, format);
  return stream.ItemsCount() == 1 && HasTarMagic(stream.ReadHead(0, kTarHeader));
}

// Programs, documents and media the library reads as archives are files in
// their own right: a compressed program stays the program.
bool IsFileInItsOwnRight(const sz::InFormat& format) {
  namespace F = sz::Formats;
  for (const sz::InFormat* own : {&F::Pe, &F::Elf, &F::Macho, &F::Mub, &F::TE, &F::Compound, &F::Chm, &F::Flv,
                                  &F::Swf, &F::Swfc})
    if (format == *own) return true;
  return false;
}

const sz::InFormat* AnyArchiveInside(const std::wstring& archive, const sz::InFormat& format) {
  sz::ArchiveReader stream(archive, format);
  if (stream.ItemsCount() != 1) return nullptr;
  std::istringstream head(stream.ReadHead(0, kDetectHead));
  std::wstring type;
  const sz::InFormat* inner = nullptr;
  if (CArchiveTypeDetector().DetectStream(head, type)) inner = FormatFromTypeName(type);
  if (!inner) inner = DetectArchiveFormat(sz::DefaultItemName(archive), ExtensionOnly, false);
  // One piece of a numbered set is no archive of its own.
  return inner && !IsFileInItsOwnRight(*inner) && !(*inner == sz::Formats::Split) ? inner : nullptr;
}

}  // namespace

bool IsCompressedStream(const sz::InFormat& format) {
  namespace F = sz::Formats;
  return format == F::GZip || format == F::BZip2 || format == F::Xz || format == F::Zstd || format == F::Lzip ||
         format == F::Lzma || format == F::Z;
}

const sz::InFormat* InnerArchiveFormat(const std::wstring& archive, const sz::InFormat& format) {
  if (InnerFileMayBePlain(format)) return AnyArchiveInside(archive, format);
  if (HoldsTar(archive, format)) return &sz::Formats::Tar;
  return format == sz::Formats::Lzip ? &sz::Formats::Split : nullptr;
}

std::wstring InnerFileName(const std::wstring& archive, const sz::InFormat& inner) {
  return sz::DefaultItemName(archive) + (inner == sz::Formats::Split ? L".001" : L"");
}

bool InnerFileMayBePlain(const sz::InFormat& format) { return format == sz::Formats::BZip2; }

void UnpackStream(const std::wstring& archive, const sz::InFormat& format, const std::wstring& folder,
                  const std::wstring& name, const std::function<bool()>& keepGoing) {
  if (format == sz::Formats::Lzip) {
    sz::UnpackLzip(tw::WideToUtf8Lossy(archive), tw::WideToUtf8Lossy(folder + L"/" + name),
                   [&](std::uint64_t, std::uint64_t) { return keepGoing(); });
    return;
  }
  sz::OperationCallbacks callbacks;
  callbacks.progress = [&](std::uint64_t) { return keepGoing(); };
  sz::ArchiveReader stream(archive, format);
  stream.Extract(folder, {}, callbacks, [&](const sz::ArchiveItem&) { return name; });
}

std::wstring ContentsTitle(const std::wstring& archive) {
  std::wstring title = sz::DefaultItemName(archive);
  const sz::InFormat* format = sz::FormatByExtension(AsciiLower(ExtensionOf(archive)));
  if (format && IsCompressedStream(*format) && title.size() > 4 && EndsWith(AsciiLower(title), L".tar"))
    title.resize(title.size() - 4);
  return title;
}

ScopedWorkFolder::ScopedWorkFolder() : path_(GetDataDir() + L"temp/" + RandomAlnumString(16)) {
  if (!CreateFolderPath(path_)) throw sz::ArchiveError(sz::ErrorCode::CannotCreateOutputFolder);
}

ScopedWorkFolder::~ScopedWorkFolder() { DeleteFolder(path_); }

}  // namespace tw::archive
