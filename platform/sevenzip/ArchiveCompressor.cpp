/*
 * Gathers the items to store and drives the 7-Zip library to write them into a new archive.
 * Compress and CompressFolderContents stat their sources into SourceItem records, walking folders
 * with AddFolder, then hand the list to Write. Write checks the list against the format, passes
 * level, solid, header-encryption and thread settings through ISetProperties, and runs
 * UpdateItems. During that run an UpdateCallback supplies the items and a VolumeOutStream receives
 * the bytes. The output is committed only when both the callback and the library report success;
 * otherwise it is discarded and an ArchiveError is thrown.
 */
#include "platform/sevenzip/ArchiveCompressor.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/library/PropVariant.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/callbacks/UpdateCallback.h"
#include "platform/sevenzip/streams/VolumeOutStream.h"

namespace tw::sevenzip {

namespace {

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::wstring BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // With no slash the whole path is the name: "a.txt" stays "a.txt", and "/home/a" gives "a".
  return Utf8ToWideLossy(slash == std::string::npos ? path : path.substr(slash + 1));
}

SourceItem MakeItem(const std::string& source, const std::wstring& inArchive, const struct stat& st) {
  SourceItem item;
  item.sourceUtf8 = source;
  item.pathInArchive = inArchive;
  item.isDir = S_ISDIR(st.st_mode);
  // A folder's stat size says nothing of its content, so folders record 0.
  item.size = item.isDir ? 0 : static_cast<std::uint64_t>(st.st_size);
  item.mtimeSeconds = st.st_mtim.tv_sec;
  item.mtimeNanoseconds = st.st_mtim.tv_nsec;
  // Keeps the permission bits plus setuid, setgid and sticky, dropping the file-type bits.
  item.mode = st.st_mode & 07777;
  return item;
}

// Adds the entries of a folder, sorted by name so archives come out the same
// each time. Links are followed to files; links to folders are left out so a
// loop cannot make the walk endless. In a user's folder a part file is one
// not yet whole, no one's input; an unpacked package's entries all go back.
void AddFolder(const std::string& folder, const std::wstring& prefix, bool userFolder, std::vector<SourceItem>& items,
               const OperationCallbacks& callbacks) {
  // closedir runs on every exit, including the throws below.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) throw ArchiveError(ErrorCode::CannotReadSource);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Byte-wise std::string order, so "B" sorts before "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string source = folder + "/" + name;
    struct stat linkSt {}, st {};
    // lstat describes the entry itself and stat describes what a link points to, so a link whose
    // stat fails is dangling.
    if (lstat(source.c_str(), &linkSt) != 0 || stat(source.c_str(), &st) != 0) {
      // If lstat failed as well, linkSt stays zeroed and reads as no link, so the entry counts as
      // unreadable.
      if (!S_ISLNK(linkSt.st_mode)) throw ArchiveError(ErrorCode::CannotReadSource);
      if (callbacks.skipped) callbacks.skipped(Utf8ToWideLossy(source));  // a dangling link holds nothing to store
      continue;
    }
    // The prefix is empty only at the top level of CompressFolderContents, where entries go in
    // without a leading folder.
    const std::wstring inArchive = prefix.empty() ? Utf8ToWideLossy(name) : prefix + L"/" + Utf8ToWideLossy(name);
    if (S_ISDIR(st.st_mode)) {
      if (S_ISLNK(linkSt.st_mode)) {
        if (callbacks.skipped) callbacks.skipped(Utf8ToWideLossy(source));
        continue;
      }
      // The folder's own item is pushed before its contents, so each folder precedes its entries
      // in the list.
      items.push_back(MakeItem(source, inArchive, st));
      AddFolder(source, inArchive, userFolder, items, callbacks);
    } else if (S_ISREG(st.st_mode)) {
      // A link to a file lands here with its target's stat, so the target's size and time are
      // stored under the link's name.
      if (!userFolder || !IsPartFileName(name)) items.push_back(MakeItem(source, inArchive, st));
    } else if (callbacks.skipped) {
      callbacks.skipped(Utf8ToWideLossy(source));  // a pipe, socket or device holds no file to store
    }
  }
}

// tar and wim get no level property; every other writable format gets one.
bool TakesLevel(const InFormat& format) { return !(format == Formats::Tar || format == Formats::Wim); }
bool TakesPassword(const InFormat& format) { return format == Formats::SevenZip || format == Formats::Zip; }
bool SingleStream(const InFormat& format) {
  return format == Formats::GZip || format == Formats::BZip2 || format == Formats::Xz;
}

}  // namespace

ArchiveCompressor::ArchiveCompressor(const InFormat& format) : format_(format) {
  if (!format.Writable()) throw ArchiveError(ErrorCode::UnsupportedFormat);
}

void ArchiveCompressor::Compress(const std::vector<std::wstring>& paths, const std::wstring& archivePath,
                                 const OperationCallbacks& callbacks) const {
  std::vector<SourceItem> items;
  for (const std::wstring& path : paths) {
    const std::string source = StripTrailingSlashes(WideToUtf8Lossy(path));
    struct stat st {};
    if (stat(source.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      throw ArchiveError(ErrorCode::CannotReadSource);
    const std::wstring name = BaseName(source);
    items.push_back(MakeItem(source, name, st));
    if (S_ISDIR(st.st_mode)) AddFolder(source, name, true, items, callbacks);
  }
  Write(items, archivePath, callbacks);
}

void ArchiveCompressor::CompressFolderContents(const std::wstring& folder, const std::wstring& archivePath,
                                               const OperationCallbacks& callbacks) const {
  std::vector<SourceItem> items;
  AddFolder(StripTrailingSlashes(WideToUtf8Lossy(folder)), L"", false, items, callbacks);
  Write(items, archivePath, callbacks);
}

void ArchiveCompressor::Write(std::vector<SourceItem>& items, const std::wstring& archivePath,
                              const OperationCallbacks& callbacks) const {
  // A single-stream format needs exactly one item that is not a folder. The empty list from an
  // empty folder also fails here, before items[0] is read below.
  if (SingleStream(format_) && (items.size() != 1 || items[0].isDir))
    throw ArchiveError(ErrorCode::SeveralFilesNotAllowed);
  // gzip keeps a name only in ISO 8859-1; a name it cannot hold is left out,
  // so that extraction names the file after the archive instead of after a
  // name with its characters replaced.
  if (format_ == Formats::GZip &&
      std::any_of(items[0].pathInArchive.begin(), items[0].pathInArchive.end(), [](wchar_t c) { return c > 0xFF; }))
    items[0].pathInArchive.clear();
  // The level is checked even for tar and wim, which never receive it.
  if (options_.level < 0 || options_.level > 9) throw ArchiveError(ErrorCode::BadCompressionSetting);

  const SevenZipLibrary& library = SevenZipLibrary::Instance();
  ComPtr<abi::IOutArchive> archive = library.CreateOutArchive(format_.Id());

  std::vector<std::wstring> names;
  std::vector<std::unique_ptr<PropVariant>> values;
  // Each PropVariant is held by unique_ptr, so its address stays fixed while the vector grows.
  auto add = [&](const wchar_t* name) -> PropVariant& {
    names.emplace_back(name);
    values.push_back(std::make_unique<PropVariant>());
    return *values.back();
  };
  if (TakesLevel(format_)) add(L"x").SetUInt32(static_cast<std::uint32_t>(options_.level));
  if (format_ == Formats::SevenZip) {
    add(L"s").SetBool(options_.solid);
    // Header encryption is set only when there is a password.
    if (!options_.password.empty()) add(L"he").SetBool(options_.encryptHeaders);
  }
  // Zero threads sends no mt property, leaving the choice to the library; tar never gets one.
  if (options_.threads > 0 && format_ != Formats::Tar) add(L"mt").SetUInt32(options_.threads);
  // With no properties, e.g. tar with default threads, ISetProperties is never queried.
  if (!names.empty()) {
    ComPtr<abi::IOutArchive> holder = archive;
    ComPtr<abi::ISetProperties> setter = holder.Query<abi::ISetProperties>();
    if (!setter) throw ArchiveError(ErrorCode::BadCompressionSetting);
    std::vector<const wchar_t*> namePointers;
    std::vector<abi::PROPVARIANT> raw;
    for (std::size_t i = 0; i < names.size(); ++i) {
      namePointers.push_back(names[i].c_str());
      raw.push_back(values[i]->Raw());
    }
    if (setter->SetProperties(namePointers.data(), raw.data(), static_cast<std::uint32_t>(raw.size())) != abi::kOk)
      throw ArchiveError(ErrorCode::BadCompressionSetting);
  }

  ComPtr<VolumeOutStream> out = VolumeOutStream::Create(WideToUtf8Lossy(archivePath), options_.volumeSize);
  CallbackProxy proxy(callbacks);
  ComPtr<UpdateCallback> callback(
      new UpdateCallback(items, proxy, TakesPassword(format_) ? options_.password : std::wstring()));
  const abi::HRESULT hr = archive->UpdateItems(static_cast<abi::IOutStream*>(out.Get()),
                                               static_cast<std::uint32_t>(items.size()),
                                               static_cast<abi::IArchiveUpdateCallback*>(callback.Get()));
  // A failure the callback recorded is reported in place of the library's result code.
  if (const auto failure = callback->Failure()) {
    out->Discard();
    throw ArchiveError(*failure);
  }
  if (hr != abi::kOk) {
    // The stream's own record of running out of space turns a generic failure into
    // CompressDiskFull.
    const bool full = out->DiskFull();
    out->Discard();
    throw ArchiveError(full ? ErrorCode::CompressDiskFull : ErrorCode::CompressFailed);
  }
  // Only here is the written output kept.
  out->Commit();
}

}  // namespace tw::sevenzip
