#include "app/archive/CompressedStream.h"

#include <cstdio>
#include <sstream>

#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/CArchiveTypeDetector.h"
#include "app/archive/StageFile.h"
#include "app/core/files/ArchiveExtensions.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/LzipStream.h"
#include "platform/sevenzip/TarStreamListing.h"

using namespace tw::core;

namespace tw::archive {

namespace sz = tw::sevenzip;

namespace {

// Enough of a stream's start for every mark the detector reads (the last
// optical-disc descriptor lies just below 64 KiB).
constexpr std::size_t kDetectHead = (64 << 10) + 8;
constexpr std::size_t kDiscDescriptorAt = 32769;

bool HasTarMagic(const std::string& head) { return head.size() >= 262 && head.compare(257, 5, "ustar") == 0; }

// Named a tar and marked as one: a tar whatever the tar reader says of its
// first header, so a refusal is damage, never the one raw file.
bool SurelyTar(const std::string& head, const std::wstring& innerName) {
  return HasTarMagic(head) && AsciiLower(ExtensionOf(innerName)) == L"tar";
}

// Containers of the archive list a person unpacks. Disk images, programs,
// documents, media and further compressed streams are files of their own.
bool IsContainer(const sz::InFormat& format) {
  namespace F = sz::Formats;
  for (const sz::InFormat* container : {&F::Tar, &F::Cpio, &F::SevenZip, &F::Zip, &F::Iso, &F::Udf, &F::Rar,
                                        &F::Rar5, &F::Wim, &F::Xar, &F::Cab, &F::Arj, &F::Lzh, &F::Rpm, &F::Deb,
                                        &F::SquashFS, &F::CramFS})
    if (format == *container) return true;
  return false;
}

bool IsDisc(const sz::InFormat& format) { return format == sz::Formats::Iso || format == sz::Formats::Udf; }

// The container the start of the data shows, or null. A disc's descriptor
// wins over the partition map a hybrid image carries in its system area.
const sz::InFormat* ContainerByContent(const std::string& head) {
  if (head.size() >= kDiscDescriptorAt + 5 && head.compare(kDiscDescriptorAt, 5, "CD001") == 0) return &sz::Formats::Iso;
  std::istringstream stream(head);
  std::wstring type;
  if (!CArchiveTypeDetector().DetectStream(stream, type)) return nullptr;
  const sz::InFormat* format = FormatFromTypeName(type);
  return format && IsContainer(*format) ? format : nullptr;
}

// The inner name's extension names the container too (x.zip, x.iso), or
// there is none. A document's extension (docx, odt) is in no archive list.
bool ExtensionAgrees(const std::wstring& extension, const sz::InFormat& container) {
  if (extension.empty()) return true;
  if (!core::IsArchiveExtension(extension)) return false;
  const sz::InFormat* named = sz::FormatByExtension(extension);
  if (!named) return false;
  return *named == container || (IsDisc(*named) && IsDisc(container));
}

std::string ReadStreamHead(const std::wstring& archive, const sz::InFormat& stream) {
  if (stream == sz::Formats::Lzip) return sz::ReadLzipHead(tw::WideToUtf8Lossy(archive), kDetectHead);
  sz::ArchiveReader reader(archive, stream);
  return reader.ItemsCount() == 1 ? reader.ReadHead(0, kDetectHead) : std::string();
}

// Unpacks the stream to target through the stage's writer, which stops with
// DiskFull before the work folder's disk has less than kStageReserve left.
void UnpackWithinReserve(const std::wstring& archive, const sz::InFormat& stream, const std::wstring& target,
                         const StreamStage& stage) {
  const std::function<bool()> keepGoing = stage.keepGoing ? stage.keepGoing : [] { return true; };
  if (!keepGoing()) throw sz::ArchiveError(sz::ErrorCode::Aborted);
  StageFile file(target, stage.freeSpace);
  const auto write = [&](const char* data, std::size_t size) { file.Write(data, size); };
  if (stream == sz::Formats::Lzip) {
    sz::UnpackLzip(tw::WideToUtf8Lossy(archive), write, [&](std::uint64_t, std::uint64_t) { return keepGoing(); });
  } else {
    sz::ArchiveReader reader(archive, stream);
    if (reader.ItemsCount() != 1) throw sz::ArchiveError(sz::ErrorCode::OpenFailed);
    reader.Stream(
        0,
        [&](const char* data, std::size_t size) {
          write(data, size);
          return true;
        },
        keepGoing);
  }
  file.Finish();
}

// Opens what the stream was found to hold (container null: the one file;
// surelyTar: the container must open).
std::unique_ptr<sz::ArchiveReader> OpenAsDecided(const std::wstring& archive, const sz::InFormat& stream,
                                                 const std::wstring& innerName, const sz::InFormat* container,
                                                 bool surelyTar, const std::wstring& workFolder,
                                                 const StreamStage& stage) {
  // The library reads the one file straight from the stream; it cannot read lzip.
  if (!container && !(stream == sz::Formats::Lzip)) return stage.open(archive, stream);
  const std::wstring unpacked = workFolder + L"/" + innerName;
  UnpackWithinReserve(archive, stream, unpacked, stage);
  if (container) {
    try {
      std::unique_ptr<sz::ArchiveReader> reader = stage.open(unpacked, *container);
      if (IsContainer(reader->Format()) && !IsDocumentPackage(*reader)) return reader;
    } catch (const sz::ArchiveError& e) {
      if (e.Code() != sz::ErrorCode::OpenFailed || surelyTar) throw;
    }
  }
  // The copy is the one file: read as the first and only piece of a set,
  // whose one item carries the inner name.
  const std::wstring piece = unpacked + L".001";
  if (std::rename(tw::WideToUtf8Lossy(unpacked).c_str(), tw::WideToUtf8Lossy(piece).c_str()) != 0)
    throw sz::ArchiveError(sz::ErrorCode::OpenFailed);
  return stage.open(piece, sz::Formats::Split);
}

}  // namespace

bool IsCompressedStream(const sz::InFormat& format) {
  namespace F = sz::Formats;
  return format == F::GZip || format == F::BZip2 || format == F::Xz || format == F::Zstd || format == F::Lzip ||
         format == F::Lzma || format == F::Z;
}

const sz::InFormat* ContainerInside(const std::string& head, const std::wstring& innerName,
                                    const sz::InFormat& stream) {
  const std::wstring extension = AsciiLower(ExtensionOf(innerName));
  if (!(stream == sz::Formats::BZip2)) {
    // A tar's mark, or its name: the oldest tars carry no mark.
    return HasTarMagic(head) || extension == L"tar" ? &sz::Formats::Tar : nullptr;
  }
  const sz::InFormat* container = ContainerByContent(head);
  if (!container && extension == L"tar" && !head.empty()) container = &sz::Formats::Tar;
  return container && ExtensionAgrees(extension, *container) ? container : nullptr;
}

bool IsDocumentPackage(const sz::ArchiveReader& zip) {
  if (!(zip.Format() == sz::Formats::Zip)) return false;
  for (const sz::ArchiveItem& item : zip.Items())
    if (item.path == L"[Content_Types].xml" || item.path == L"mimetype") return true;
  return false;
}

std::unique_ptr<sz::ArchiveReader> OpenStreamContents(const std::wstring& archive, const sz::InFormat& stream,
                                                      const std::wstring& workFolder, const StreamStage& stage) {
  const std::wstring innerName = sz::DefaultItemName(archive);
  const std::string head = ReadStreamHead(archive, stream);
  const sz::InFormat* container = ContainerInside(head, innerName, stream);
  return OpenAsDecided(archive, stream, innerName, container, SurelyTar(head, innerName), workFolder, stage);
}

StreamListing ListStreamContents(const std::wstring& archive, const sz::InFormat& stream,
                                 const std::wstring& workFolder, const StreamStage& stage) {
  const std::wstring innerName = sz::DefaultItemName(archive);
  const std::string head = ReadStreamHead(archive, stream);
  const sz::InFormat* container = ContainerInside(head, innerName, stream);
  const bool surelyTar = SurelyTar(head, innerName);
  StreamListing listing;
  if (container && *container == sz::Formats::Tar && !(stream == sz::Formats::Lzip)) {
    const std::function<bool()> keepGoing = stage.keepGoing ? stage.keepGoing : [] { return true; };
    try {
      // None: an item the one-way read cannot take; the staged tar is read
      // below, as the extraction reads it.
      if (std::optional<std::vector<sz::ArchiveItem>> items = sz::ListTarInStream(archive, stream, keepGoing)) {
        listing.tarItems = std::move(*items);
        return listing;
      }
    } catch (const sz::ArchiveError& e) {
      if (e.Code() != sz::ErrorCode::OpenFailed || surelyTar) throw;
      container = nullptr;  // no tar after all: the one file
    }
  }
  listing.reader = OpenAsDecided(archive, stream, innerName, container, surelyTar, workFolder, stage);
  return listing;
}

std::wstring ContentsTitle(const std::wstring& archive) {
  std::wstring title = sz::DefaultItemName(archive);
  const sz::InFormat* format = sz::FormatByExtension(AsciiLower(ExtensionOf(archive)));
  if (format && IsCompressedStream(*format) && title.size() > 4 && EndsWith(AsciiLower(title), L".tar"))
    title.resize(title.size() - 4);
  return title;
}

}  // namespace tw::archive
